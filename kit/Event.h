#pragma once
#include <memory>
#include <mutex>
#include <vector>

namespace kit {

/// An ordered list of listeners, each an object and one of its member functions.
///
/// Adding a listener first removes an equal one (same object, same function) and
/// then appends it. Removing an absent listener does nothing. Notifying copies the
/// list under the event's mutex and calls the copy outside it, so a listener may
/// add or remove listeners; such a change takes effect from the next notification.
template <typename Args>
class Event {
public:
    template <class T>
    void add(T* object, void (T::*method)(Args&)) {
        auto listener = std::make_shared<Member<T>>(object, method);
        std::lock_guard<std::mutex> lock(mutex_);
        eraseEqual(*listener);
        listeners_.push_back(std::move(listener));
    }

    template <class T>
    void remove(T* object, void (T::*method)(Args&)) {
        Member<T> probe(object, method);
        std::lock_guard<std::mutex> lock(mutex_);
        eraseEqual(probe);
    }

    void notify(Args& args) {
        std::vector<std::shared_ptr<Listener>> copy;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (!enabled_) return;
            copy = listeners_;
        }
        for (auto& listener : copy) listener->call(args);
    }

    std::size_t size() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return listeners_.size();
    }

    void clear() {
        std::lock_guard<std::mutex> lock(mutex_);
        listeners_.clear();
    }

    void setEnabled(bool enabled) {
        std::lock_guard<std::mutex> lock(mutex_);
        enabled_ = enabled;
    }

private:
    struct Listener {
        virtual ~Listener() = default;
        virtual void call(Args& args) = 0;
        virtual bool equals(const Listener& other) const = 0;
    };

    template <class T>
    struct Member : Listener {
        Member(T* o, void (T::*m)(Args&)) : object(o), method(m) {}
        void call(Args& args) override { (object->*method)(args); }
        bool equals(const Listener& other) const override {
            auto* same = dynamic_cast<const Member<T>*>(&other);
            return same && same->object == object && same->method == method;
        }
        T* object;
        void (T::*method)(Args&);
    };

    void eraseEqual(const Listener& probe) {
        for (auto it = listeners_.begin(); it != listeners_.end(); ++it) {
            if ((*it)->equals(probe)) {
                listeners_.erase(it);
                return;
            }
        }
    }

    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<Listener>> listeners_;
    bool enabled_ = true;
};

}  // namespace kit
