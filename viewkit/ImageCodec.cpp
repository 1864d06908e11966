/*
 * Builds the file and vector entry points on top of each codec's pointer-and-size Load and its
 * Save. LoadFile reads the whole file into memory before decoding. SaveFile hands the finished
 * encoding to ReplaceFile in one piece.
 */
#include <viewkit/ImageCodec.h>

#include <corekit/JFile.h>
#include <corekit/ReplaceFile.h>

bool ImageCodec::Load(const JVector<unsigned char>& data, JBitmap* out) const
{
    return Load(data.Data(), size_t(data.Size()), out);
}

bool ImageCodec::LoadFile(const JString& path, JBitmap* out) const
{
    JFile file(path);
    if (!file.Open(JFile::ReadOnly))
        return false;
    JVector<unsigned char> data;
    if (!file.ReadAll(data))
        return false;
    file.Close();
    return Load(data, out);
}

bool ImageCodec::SaveFile(const JString& path, const JBitmap* bitmap) const
{
    JVector<unsigned char> data;
    if (!Save(data, bitmap))
        return false;
    return ReplaceFile(path,
                       std::string_view(reinterpret_cast<const char*>(data.Data()), size_t(data.Size())));
}
