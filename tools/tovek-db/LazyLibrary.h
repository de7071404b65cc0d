#pragma once

// Shared libraries that the tool loads on the first call into them rather than when it starts,
// for libraries that only some commands use: each function of one that the tool calls is
// defined, with the prototype of the library's header, by TOVEK_LAZY, which passes the call on
// to the library's own. The tool is linked --as-needed, so that it does not load them itself.

// The address of the function name in the library file (its soname), loaded when first asked
// for; throws Error when the library or the function is not there.
void* lazySymbol(const char* file, const char* name);

#define TOVEK_LAZY(file, result, name, parameters, arguments)                                      \
    result name parameters {                                                                       \
        static const auto function = reinterpret_cast<decltype(&::name)>(lazySymbol(file, #name)); \
        return function arguments;                                                                 \
    }
