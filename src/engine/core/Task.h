#pragma once

#include <coroutine>
#include <exception>
#include <optional>
#include <utility>

namespace Vesk {

namespace detail {

// What every task promise shares: the chain of awaiting tasks and the innermost one to resume.
struct PromiseBase {
    std::exception_ptr error;
    std::coroutine_handle<> continuation;  // the task awaiting this one
    PromiseBase* root = nullptr;           // the outermost task of the chain (null: this is the root)
    std::coroutine_handle<> leaf;          // root only: the innermost suspended task
    bool done = false;

    PromiseBase* Root() { return root ? root : this; }
    std::suspend_always initial_suspend() noexcept { return {}; }
    void unhandled_exception() noexcept { error = std::current_exception(); }
};

// The root being resumed by a task table right now, or null outside every task.
PromiseBase*& CurrentRoot();

struct FinalAwaiter {
    bool await_ready() noexcept { return false; }
    template <typename P>
    std::coroutine_handle<> await_suspend(std::coroutine_handle<P> h) noexcept {
        PromiseBase& p = h.promise();
        p.done = true;
        if (p.continuation) {
            p.Root()->leaf = p.continuation;
            return p.continuation;
        }
        return std::noop_coroutine();
    }
    void await_resume() noexcept {}
};

template <typename T>
struct Promise;

}  // namespace detail

// A cooperative routine (C++20 coroutine). It starts suspended; the owner of the task table it is
// kept in resumes it once per frame. A task may `co_await` another task: the callee runs inside the
// caller's frame slot and its yields suspend the whole chain. `BasicTask<T>` gives a result to the
// awaiting caller.
template <typename T = void>
class [[nodiscard]] BasicTask {
public:
    using promise_type = detail::Promise<T>;
    using Handle = std::coroutine_handle<promise_type>;

    BasicTask() = default;
    explicit BasicTask(Handle h) : handle_(h) {}
    BasicTask(BasicTask&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    BasicTask& operator=(BasicTask&& o) noexcept {
        if (this != &o) {
            Reset();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    BasicTask(const BasicTask&) = delete;
    BasicTask& operator=(const BasicTask&) = delete;
    ~BasicTask() { Reset(); }

    bool Valid() const { return static_cast<bool>(handle_); }
    bool Done() const { return !handle_ || handle_.promise().done; }

    // Resumes the innermost suspended part of this task once (until its next yield or its end).
    // Errors stay in the task; `Error()` gives them.
    void Resume() {
        if (Done()) return;
        auto& p = handle_.promise();
        auto leaf = p.leaf ? p.leaf : std::coroutine_handle<>(handle_);
        auto*& current = detail::CurrentRoot();
        auto* saved = current;
        current = &p;
        leaf.resume();
        current = saved;
    }

    // Runs the task to its end right here, outside every task table: its yields do nothing.
    void RunNow() {
        auto*& current = detail::CurrentRoot();
        auto* saved = current;
        current = nullptr;
        while (!Done()) {
            auto& p = handle_.promise();
            (p.leaf ? p.leaf : std::coroutine_handle<>(handle_)).resume();
            if (p.error) break;
        }
        current = saved;
    }

    std::exception_ptr Error() const { return handle_ ? handle_.promise().error : nullptr; }

    // Awaiting a task runs it inside the awaiting one.
    struct Awaiter {
        Handle child;
        bool await_ready() { return !child || child.promise().done; }
        template <typename P>
        std::coroutine_handle<> await_suspend(std::coroutine_handle<P> parent) {
            detail::PromiseBase& pp = parent.promise();
            auto& cp = child.promise();
            cp.continuation = parent;
            cp.root = pp.Root();
            cp.Root()->leaf = child;
            return child;
        }
        T await_resume() {
            if (!child) {
                if constexpr (std::is_void_v<T>) return;
                else return T{};
            }
            auto& cp = child.promise();
            if (cp.error) std::rethrow_exception(cp.error);
            if constexpr (!std::is_void_v<T>) return std::move(*cp.result);
        }
    };
    Awaiter operator co_await() && { return Awaiter{handle_}; }

    // The result once done (non-void tasks only).
    template <typename U = T>
        requires(!std::is_void_v<U>)
    const std::optional<U>& Result() const {
        static const std::optional<U> none;
        return handle_ ? handle_.promise().result : none;
    }

private:
    void Reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

using Task = BasicTask<void>;

namespace detail {

template <typename T>
struct Promise : PromiseBase {
    std::optional<T> result;
    BasicTask<T> get_return_object() { return BasicTask<T>(std::coroutine_handle<Promise>::from_promise(*this)); }
    FinalAwaiter final_suspend() noexcept { return {}; }
    template <typename U>
    void return_value(U&& v) {
        result.emplace(std::forward<U>(v));
    }
};

template <>
struct Promise<void> : PromiseBase {
    BasicTask<void> get_return_object() {
        return BasicTask<void>(std::coroutine_handle<Promise>::from_promise(*this));
    }
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
};

}  // namespace detail

// Gives up the rest of the frame. Outside every task (no task table is resuming one) it returns at
// once and does nothing, so code shared by tasks and plain callers may yield freely.
struct Yield {
    bool await_ready() const noexcept { return detail::CurrentRoot() == nullptr; }
    template <typename P>
    void await_suspend(std::coroutine_handle<P> h) noexcept {
        h.promise().Root()->leaf = h;
    }
    void await_resume() const noexcept {}
};

}  // namespace Vesk
