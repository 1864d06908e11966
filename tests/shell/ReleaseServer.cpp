#include "ReleaseServer.h"

#include "support/TestEnvironment.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace {

std::string Quoted(const std::string& text)
{
    // Single quotes make the shell take spaces in a path literally.
    return "'" + text + "'";
}

} // namespace

bool ReleaseServer::Run(const std::string& command)
{
    // True only when the command exits with status 0.
    return std::system(command.c_str()) == 0;
}

std::string ReleaseServer::Sha256Sum(const std::string& path)
{
    std::string output;
    if (FILE* pipe = popen(("sha256sum " + Quoted(path)).c_str(), "r")) {
        char buffer[128];
        while (fgets(buffer, sizeof buffer, pipe))
            output += buffer;
        pclose(pipe);
    }
    // sha256sum prints the 64 hex digits before the file name; they are kept and uppercased. If
    // popen fails, the result is empty.
    output = output.substr(0, 64);
    for (char& c : output)
        c = char(toupper(static_cast<unsigned char>(c)));
    return output;
}

void ReleaseServer::WriteText(const std::string& path, const std::string& content)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

std::string ReleaseServer::ReadText(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

std::string ReleaseServer::MakeAuthority(const std::string& name)
{
    const std::string folder = MakeLastingFolder("authority-" + name);
    // Both keys use the P-256 curve, and -nodes leaves them unencrypted so no passphrase is asked
    // for.
    const std::string key = "-newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
    WriteText(folder + "/server.ext", "subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n"
                                      "keyUsage=digitalSignature\nextendedKeyUsage=serverAuth\n");
    const std::string commands =
        "cd " + Quoted(folder) + " && openssl req -x509 " + key +
        " -keyout ca.key -out ca.pem -days 2 -subj '/CN=Update Test CA' 2>/dev/null && openssl req " + key +
        " -keyout server.key -out server.csr -subj '/CN=127.0.0.1' 2>/dev/null && openssl x509 -req -in "
        "server.csr"
        " -CA ca.pem -CAkey ca.key -CAcreateserial -out server.pem -days 2 -extfile server.ext 2>/dev/null";
    if (!Run(commands))
        throw std::runtime_error("openssl could not make the test authority");
    return folder;
}

std::string ReleaseServer::TrustedAuthority()
{
    // A function-local static makes each authority once per process and reuses its folder
    // afterwards.
    static const std::string folder = MakeAuthority("trusted");
    return folder;
}

std::string ReleaseServer::OtherAuthority()
{
    static const std::string folder = MakeAuthority("other");
    return folder;
}

bool ReleaseServer::Start()
{
    static int count = 0;
    mWww = MakeTestFolder("www-" + std::to_string(++count));
    std::filesystem::create_directories(AppFolder());
    const std::string authority = TrustedAuthority();
    mServer = std::make_unique<ChildProcess>(
        std::vector<std::string>{"python3", "tests/shell/update_server.py", mWww, authority + "/server.pem",
                                 authority + "/server.key"});
    // The server's first output line is taken as its port; an empty line means no server, and
    // nothing is exported.
    mPort = mServer->ReadLine();
    if (mPort.empty())
        return false;
    setenv("PARLON_UPDATE_SERVER_URL", BaseUrl().c_str(), 1);
    setenv("PARLON_UPDATE_CA_BUNDLE", (authority + "/ca.pem").c_str(), 1);
    return true;
}

nlohmann::json ReleaseServer::Package(const std::vector<File>& files, const std::string& packageFolder) const
{
    nlohmann::json elements = nlohmann::json::array();
    const std::string sources = MakeTestFolder("release-sources");
    for (const File& file : files) {
        const std::string source = sources + "/" + file.Path;
        // packageFolder is joined without a separator, so it must be empty or end with "/".
        const std::string package = file.Path + ".gz";
        const std::string packagePath = AppFolder() + "/" + packageFolder + package;
        WriteText(source, file.Content);
        std::filesystem::create_directories(std::filesystem::path(packagePath).parent_path());
        // -n leaves the name and time stamp out of the gzip header, so the same content always
        // gives the same digest.
        if (!Run("gzip -c -n " + Quoted(source) + " > " + Quoted(packagePath)))
            throw std::runtime_error("gzip failed");
        elements.push_back({{"Path", file.Path},
                            {"Package", package},
                            {"SHA256", Sha256Sum(source)},
                            {"CompressedSHA256", Sha256Sum(packagePath)},
                            {"Size", file.Content.size()},
                            {"CompressedSize", std::filesystem::file_size(packagePath)},
                            {"Compression", "gzip"}});
    }
    return elements;
}

void ReleaseServer::Publish(const std::string& version, const nlohmann::json& manifest,
                            const std::string& manifestPath, nlohmann::json info) const
{
    const std::string path = AppFolder() + "/" + manifestPath;
    const std::string text = manifest.dump();
    WriteText(path, text);
    nlohmann::json release = {{"Schema", 1},
                              {"Version", version},
                              {"List", manifestPath},
                              {"ListSHA256", Sha256Sum(path)},
                              {"ListSize", text.size()}};
    // A key in info replaces the default field and a null value removes it, which lets a test
    // publish a changed or incomplete release file.
    for (auto& [key, value] : info.items()) {
        if (value.is_null())
            release.erase(key);
        else
            release[key] = value;
    }
    WriteText(AppFolder() + "/Version.json", release.dump());
}
