#pragma once
// Runs a closing step when a scope ends, also when the scope fails. While an
// earlier failure unwinds, a failing closing step is dropped so the first
// failure is the one reported.

#include <exception>
#include <utility>

namespace jk {

template <class F>
class Finally {
public:
    explicit Finally(F f) : f_(std::move(f)), failures_(std::uncaught_exceptions()) {}
    Finally(const Finally &) = delete;
    Finally &operator=(const Finally &) = delete;
    ~Finally() noexcept(false)
    {
        if (std::uncaught_exceptions() > failures_) {
            try {
                f_();
            } catch (...) {}
            return;
        }
        f_();
    }

private:
    F f_;
    int failures_;
};

} // namespace jk
