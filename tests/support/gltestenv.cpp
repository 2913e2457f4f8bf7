// Linked into every OpenGL test (see tq_add_tests). Sets up what the tests
// need around a real display so that LeakSanitizer can check them in full.

#include <QCoreApplication>
#include <QtGlobal>

#include <dlfcn.h>
#include <link.h>

#include <string>
#include <vector>

namespace {

// No session bus runs under the test display; libdbus would try to start one
// through X11 and leak a buffer when that fails.
void noSessionBus()
{
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
}

int collectModule(dl_phdr_info* info, size_t, void* data)
{
    // The executable and the vDSO have no path.
    if (info->dlpi_name && info->dlpi_name[0] == '/')
        static_cast<std::vector<std::string>*>(data)->emplace_back(info->dlpi_name);
    return 0;
}

// The GL driver (and what it loaded) is unloaded when the application
// closes its display, before the leak check at exit. Blocks the driver still
// pointed to from its own data then look leaked (Mesa's llvmpipe: two of 56
// bytes once an OpenGL window was shown), and the check names a
// frame only by the module loaded at its address, so they come from
// "<unknown module>" and no suppression can name their library. Every module
// still loaded as the application shuts down is therefore marked never to be
// unloaded: what a driver holds stays reachable, and a real leak of its own
// is reported with its library's name. Their destructors run at exit instead,
// just after.
//
// Not done in the dl_iterate_phdr callback: dlopen must not run while the
// loader's list of modules is locked.
void keepModulesLoaded()
{
    std::vector<std::string> paths;
    dl_iterate_phdr(collectModule, &paths);
    for (const std::string& path : paths) {
        // The handle stays open on purpose: the module is to stay anyway.
        dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    }
}

// Post routines run as the application object is destroyed, before the
// platform plugin closes the display, and so while the driver is loaded.
void registerKeepModulesLoaded()
{
    qAddPostRoutine(keepModulesLoaded);
}

} // namespace

Q_CONSTRUCTOR_FUNCTION(noSessionBus)
Q_COREAPP_STARTUP_FUNCTION(registerKeepModulesLoaded)
