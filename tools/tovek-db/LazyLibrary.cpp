/*
 * Loads a shared library when a function in it is first asked for and keeps the handle for later
 * lookups, with a mutex guarding the shared map.
 */
#include "LazyLibrary.h"

#include "Error.h"

#include <dlfcn.h>

#include <map>
#include <mutex>
#include <string>

void* lazySymbol(const char* file, const char* name) {
    static std::mutex mutex;
    static std::map<std::string, void*> loaded;
    const std::lock_guard lock(mutex);
    // A failed load leaves null here, so the next call tries again.
    void*& handle = loaded[file];
    if (!handle) handle = dlopen(file, RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        throw Error(QStringLiteral("cannot load the library %1: %2")
                        .arg(QLatin1String(file), QString::fromLocal8Bit(dlerror())));
    void* const address = dlsym(handle, name);
    if (!address)
        throw Error(QStringLiteral("the library %1 has no function %2")
                        .arg(QLatin1String(file), QLatin1String(name)));
    return address;
}
