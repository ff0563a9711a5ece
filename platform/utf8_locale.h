#pragma once
// libarchive converts names through the thread's locale: in the C locale (a
// program started without LANG) it refuses or mangles every name that is
// not ASCII. Code that reads names through it holds one of these for the
// length of each call, which puts this thread alone in C.UTF-8.

#include <locale.h>

namespace jk {

class Utf8LocaleScope {
public:
    Utf8LocaleScope()
    {
        static const locale_t utf8 = newlocale(LC_ALL_MASK, "C.UTF-8", locale_t(nullptr));
        if (utf8)
            old_ = uselocale(utf8);
    }
    ~Utf8LocaleScope()
    {
        if (old_)
            uselocale(old_);
    }
    Utf8LocaleScope(const Utf8LocaleScope &) = delete;
    Utf8LocaleScope &operator=(const Utf8LocaleScope &) = delete;

private:
    locale_t old_ = nullptr;
};

} // namespace jk
