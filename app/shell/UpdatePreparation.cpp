/*
 * Run prepares an update in a fixed order. It fetches the manifest and checks its size and
 * SHA-256, then makes a fresh staging folder named by the version and saves the manifest there. It
 * then parses the manifest into mFetch and mDelete, downloads and inflates each file that differs
 * from the installed copy, and writes the plan. Each failure stops the run, and Fail records the
 * language word for that stage, which ErrorWord returns. WritePlan also sets the staged launcher
 * path when the manifest lists the launcher.
 */
#include <app/shell/UpdatePreparation.h>

#include <app/common/UpdateServer.h>
#include <app/shell/UpdateFiles.h>
#include <app/shell/UpdatePath.h>
#include <app/shell/VersionText.h>

#include <corekit/JDirectory.h>
#include <corekit/JFileInfo.h>
#include <corekit/ReplaceFile.h>

#include <nlohmann/json.hpp>

using json = nlohmann::json;

namespace {

constexpr const char* VerifyFailed = "SoftwareUpdateVerifyFailed";
constexpr const char* PrepareFailed = "SoftwareUpdatePrepareFailed";
constexpr const char* DownloadFailed = "SoftwareUpdateDownloadFailed";

const std::string& Text(const json& object, const char* key)
{
    // at throws for a missing key and get_ref throws for a value that is not a string;
    // ReadManifest catches both.
    return object.at(key).get_ref<const std::string&>();
}

// Refuses negative and fractional numbers rather than converting them.
uint64_t Unsigned(const json& object, const char* key)
{
    const json& value = object.at(key);
    if (!value.is_number_unsigned())
        throw std::invalid_argument(key);
    return value.get<uint64_t>();
}

} // namespace

bool UpdatePreparation::Fail(const char* word)
{
    // Storing the word and returning false lets each failing step record its cause and report it
    // in one return.
    mErrorWord = word;
    return false;
}

bool UpdatePreparation::Run(const UpdateRelease& release)
{
    // The manifest path is appended to the server URL, so it is held to the same relative-path
    // rule as the manifest's own entries.
    std::optional<std::string> manifestPath = UpdatePath::Normalize(release.ManifestPath.StdString());
    if (!manifestPath)
        return Fail(VerifyFailed);
    const JString folderUrl = UpdateServer::ApplicationUrl();
    // Without a known size, the 16 MiB release-file bound applies. With a size of 4096, the fetch
    // is bounded at 4096 bytes and must also return exactly that many.
    const uint64_t limit = release.ManifestSize ? release.ManifestSize : UpdateFetcher::ReleaseFileLimit;
    std::optional<std::string> body = mFetcher.Get(folderUrl + manifestPath->c_str(), 30, limit);
    if (!body || (release.ManifestSize && body->size() != release.ManifestSize) ||
        SHA256Text(*body) != release.ManifestDigest)
        return Fail(VerifyFailed);

    // The version names a folder: only the digits-and-dots rule makes it safe.
    if (mInstallRoot.IsEmpty() || VersionParts(release.Version).empty())
        return Fail(PrepareFailed);
    mStaging = mInstallRoot + "/.update/staging/" + release.Version;
    (void)JDirectory::Remove(mStaging, true);
    if (!JDirectory::Create(mStaging + "/files", true))
        return Fail(PrepareFailed);

    // The manifest is stored before it is parsed, so a manifest that fails to parse still stays in
    // the staging folder.
    if (!ReplaceFile(mStaging + "/List.json", *body))
        return Fail(PrepareFailed);
    if (!ReadManifest(*body, release.Version))
        return Fail(VerifyFailed);

    // Packages are named relative to the manifest's folder. A manifest at "1.2/List.json" loads
    // its packages from the application URL plus "1.2/", and a manifest with no folder loads them
    // from the application URL itself.
    const size_t slash = manifestPath->rfind('/');
    const JString packagesUrl =
        folderUrl + (slash == std::string::npos ? std::string() : manifestPath->substr(0, slash + 1)).c_str();
    // Files are fetched in manifest order; the first failure stops the run and leaves the staging
    // folder as it is.
    for (const File& file : mFetch) {
        if (!Fetch(file, packagesUrl))
            return Fail(DownloadFailed);
    }
    if (!WritePlan())
        return Fail(PrepareFailed);
    // Success clears any word left by an earlier failed run.
    mErrorWord = nullptr;
    return true;
}

bool UpdatePreparation::ReadManifest(const std::string& body, const JString& version)
{
    try {
        json manifest = json::parse(body);
        // The manifest must declare schema 1 and the same version the check announced; otherwise
        // it is refused.
        if (manifest.value("Schema", 0) != 1 ||
            manifest.value("Version", std::string()) != version.StdString())
            return false;
        // A missing Files key gives an empty list, so a manifest may consist of deletions alone.
        for (const json& element : manifest.value("Files", json::array())) {
            File file;
            std::optional<std::string> path = UpdatePath::Normalize(Text(element, "Path"));
            std::optional<std::string> package = UpdatePath::Normalize(Text(element, "Package"));
            file.SHA256 = JString(Text(element, "SHA256"));
            file.CompressedSHA256 = JString(Text(element, "CompressedSHA256"));
            file.Size = Unsigned(element, "Size");
            file.CompressedSize = Unsigned(element, "CompressedSize");
            // Only gzip is accepted, the one format DecompressGzip reads.
            if (!path || !package || !element.contains("Compression") ||
                Text(element, "Compression") != "gzip")
                return false;
            // The launcher's own file is staged for the hand-over, never named in the plan.
            file.IsLauncher = *path == UpdatePath::LauncherFile;
            // Any other reserved path, such as ".update/x", refuses the whole manifest.
            if (!file.IsLauncher && UpdatePath::IsReserved(*path))
                return false;
            file.Path = *path;
            file.Package = *package;
            // A file already present with the right size and digest is skipped, so it is neither
            // downloaded nor named in the plan.
            if (!IsInstalled(file))
                mFetch.push_back(std::move(file));
        }
        const auto deletions = manifest.find("Delete");
        // Delete is optional, and a value that is not an array is passed over.
        if (deletions != manifest.end() && deletions->is_array()) {
            for (const json& element : *deletions) {
                // An entry that is not a string becomes nothing, so it refuses the manifest just
                // as an unsafe path does.
                std::optional<std::string> path =
                    element.is_string() ? UpdatePath::Normalize(element.get<std::string>()) : std::nullopt;
                if (!path || UpdatePath::IsReserved(*path))
                    return false;
                mDelete.push_back(*path);
            }
        }
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool UpdatePreparation::IsInstalled(const File& file) const
{
    const JString installed = mInstallRoot + "/" + file.Path.c_str();
    // The && tests the size first, so a file of another size is never hashed.
    return JFileInfo(installed.Data()).FileSize() == file.Size && SHA256File(installed) == file.SHA256;
}

bool UpdatePreparation::Fetch(const File& file, const JString& packagesUrl)
{
    const JString package = mStaging + "/packages/" + file.Package.c_str();
    const JString staged = mStaging + "/files/" + file.Path.c_str();
    // Each stage checks what the one before it produced. The package is checked by its size and
    // compressed digest. The inflated file is held to the size bound during inflation, then
    // checked again by its final size and digest.
    return mFetcher.DownloadFile(packagesUrl + file.Package.c_str(), package, file.CompressedSize) &&
           SHA256File(package) == file.CompressedSHA256 && DecompressGzip(package, staged, file.Size) &&
           JFileInfo(staged.Data()).FileSize() == file.Size && SHA256File(staged) == file.SHA256;
}

// The plan is written whole under a temporary name, flushed and renamed into
// place, so the launcher never finds a part of one.
bool UpdatePreparation::WritePlan()
{
    std::string plan = std::string(UpdatePath::PlanHeader) + "\n";
    for (const File& file : mFetch) {
        // The launcher gets no F line, because ParsePlan would refuse its reserved name; its
        // staged path is kept for the hand-over instead.
        if (file.IsLauncher)
            mStagedLauncherPath = mStaging + "/files/" + file.Path.c_str();
        else
            plan += "F\t" + file.Path + "\n";
    }
    // Deletions follow all file lines, in manifest order.
    for (const std::string& path : mDelete)
        plan += "D\t" + path + "\n";

    const JString path = mStaging + "/" + UpdatePath::PlanFile;
    if (!ReplaceFile(path, plan))
        return false;
    // mPlanPath is set only after the write succeeds, so it never names a plan that failed to
    // write.
    mPlanPath = path;
    return true;
}
