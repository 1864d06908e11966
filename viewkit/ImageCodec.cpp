#include <viewkit/ImageCodec.h>

#include <corekit/JFile.h>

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
    JFile file(path);
    if (!file.Open(JFile::ReadWrite | JFile::Truncate | JFile::Create))
        return false;
    return file.Write(data.Data(), data.Size()) == data.Size();
}
