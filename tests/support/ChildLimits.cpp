#include "support/ChildLimits.h"

#include <dlfcn.h>
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <initializer_list>

bool LimitFileSizes(uint64_t bytes)
{
    if (signal(SIGXFSZ, SIG_IGN) == SIG_ERR)
        return false;
    rlimit limit{};
    if (getrlimit(RLIMIT_FSIZE, &limit) != 0)
        return false;
    // Only the soft limit changes. The hard limit stays, and setrlimit refuses a soft limit above
    // it.
    limit.rlim_cur = rlim_t(bytes);
    return setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

bool ObeyFilePermissions()
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    if (syscall(SYS_capget, &header, data) != 0)
        return false;
    for (int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER}) {
        // Each 32-bit word holds 32 capabilities: index / 32 picks the word and index % 32 the
        // bit. Clearing permitted as well as effective keeps the capabilities from being raised
        // again.
        const auto bit = uint32_t(1) << (capability % 32);
        data[capability / 32].effective &= ~bit;
        data[capability / 32].permitted &= ~bit;
    }
    return syscall(SYS_capset, &header, data) == 0;
}

std::vector<std::string> FailingSyncs()
{
    return {"env", std::string("LD_PRELOAD=") + PARLON_FAILING_SYNCS_LIBRARY};
}

namespace {
// What the stand-ins read at every sync (support/FailingSyncs.cpp).
constexpr const char* FailingSyncsVariable = "PARLON_FAILING_SYNCS";

bool FailingSyncsLoaded()
{
    return dlsym(RTLD_DEFAULT, "ParlonFailingSyncsLoaded") != nullptr;
}
} // namespace

bool FailSyncsOf(const std::string& part)
{
    return FailingSyncsLoaded() && setenv(FailingSyncsVariable, part.c_str(), 1) == 0;
}

bool FailNoSyncs()
{
    return FailingSyncsLoaded() && unsetenv(FailingSyncsVariable) == 0;
}
