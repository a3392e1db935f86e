#include "engine/system/Debug.h"

#include <cstdlib>
#include <cxxabi.h>
#include <exception>
#include <memory>
#include <typeinfo>

#include "engine/core/Error.h"
#include "platform/Log.h"
#include "platform/analytics/Analytics.h"

namespace Vesk::Debug {

namespace {
std::string& Version() {
    static std::string version;
    return version;
}

std::string TypeNameOf(const std::type_info& type) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

void LogLines(const std::string& text) {
    std::size_t start = 0;
    for (;;) {
        const auto end = text.find('\n', start);
        Log(std::string_view(text).substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
}

[[noreturn]] void Fail(const std::string& errorText, const std::string& where) {
    const std::string report = Traceback(errorText, where);
    const std::string framed = "\n" + FrameLine() + "\n" + report + "\n" + FrameLine();
    LogLines(framed);
    Error error(framed);
    error.reported = true;
    throw error;
}
}  // namespace

void SetVersionText(std::string versionText) { Version() = std::move(versionText); }

const std::string& VersionText() { return Version(); }

bool IsDevelopmentVersionText(std::string_view versionText) {
    return versionText.find("dev") != std::string_view::npos;
}

bool IsDevelopmentVersion() { return IsDevelopmentVersionText(Version()); }

const char* PlatformName() {
#if defined(__ANDROID__)
    return "Android";
#elif defined(__APPLE__)
    return "Mac";
#elif defined(_WIN32)
    return "Windows";
#elif defined(__linux__)
    return "Linux";
#else
    return "";
#endif
}

bool IsDevelopmentMachineFor(std::string_view platformName, const char* notDevMachineEnv) {
    if (notDevMachineEnv && std::string_view(notDevMachineEnv) == "1") return false;
    return platformName == "Linux" || platformName == "Windows" || platformName == "Mac";
}

bool IsDevelopmentMachine() {
    static const bool answer = IsDevelopmentMachineFor(PlatformName(), std::getenv("FENNOK_NOT_DEV_MACHINE"));
    return answer;
}

const std::string& FrameLine() {
    static const std::string line = [] {
        std::string s;
        for (int i = 0; i < 27; ++i) s += "~=";
        return s + "~";
    }();
    return line;
}

std::string Traceback(const std::string& errorText, const std::string& where) {
    auto& analytics = platform::GetAnalytics();
    if (analytics.OffersExceptionReports()) analytics.ScriptError(errorText, true);
    // Native code has no script stack to show; the kind of the error is what we know of its origin.
    return "SCRIPT ERROR: " + errorText + "\n\nTraceback:\n    " + where;
}

void TracebackCall(const std::function<void()>& call) {
    try {
        call();
    } catch (Error& error) {
        if (error.reported) throw;
        Fail(error.what(), TypeNameOf(typeid(error)));
    } catch (const std::exception& error) {
        Fail(error.what(), TypeNameOf(typeid(error)));
    } catch (...) {
        Fail("unknown error", "an exception of unknown type");
    }
}

}  // namespace Vesk::Debug
