/*
 * Pins down the order, identity and timing rules of kit::Event. Listeners append their names to
 * the Args passed by reference through a notification, so the resulting list shows who was called
 * and in what order.
 */
#include "kit/Event.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Args {
    std::vector<std::string> calls;
};

// Filled by position in the tests, so the order of the fields matters. event must be set whenever
// toAdd or toRemove is, because onEvent goes through it.
struct Listener {
    std::string name;
    kit::Event<Args>* event = nullptr;
    Listener* toAdd = nullptr;
    Listener* toRemove = nullptr;

    void onEvent(Args& a) {
        // Recorded before the changes below, so the call is noted whatever they do to the list.
        a.calls.push_back(name);
        if (toAdd) event->add(toAdd, &Listener::onEvent);
        if (toRemove) event->remove(toRemove, &Listener::onEvent);
    }
    void onOther(Args& a) { a.calls.push_back(name + "/other"); }
};

TEST(Event, CallsListenersInTheOrderTheyWereAdded) {
    kit::Event<Args> event;
    Listener a{"a"}, b{"b"}, c{"c"};
    event.add(&a, &Listener::onEvent);
    event.add(&b, &Listener::onEvent);
    event.add(&c, &Listener::onEvent);
    Args args;
    event.notify(args);
    EXPECT_EQ(args.calls, (std::vector<std::string>{"a", "b", "c"}));
}

// Adding a, b, a leaves b, a: the second add drops the earlier place of a, and the size stays 2.
TEST(Event, AddingAnEqualListenerMovesItToTheEndInsteadOfDoublingIt) {
    kit::Event<Args> event;
    Listener a{"a"}, b{"b"};
    event.add(&a, &Listener::onEvent);
    event.add(&b, &Listener::onEvent);
    event.add(&a, &Listener::onEvent);
    Args args;
    event.notify(args);
    EXPECT_EQ(args.calls, (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(event.size(), 2u);
}

// A listener is the pair of object and method, so both methods of one object are called.
TEST(Event, SameObjectWithAnotherMethodIsAnotherListener) {
    kit::Event<Args> event;
    Listener a{"a"};
    event.add(&a, &Listener::onEvent);
    event.add(&a, &Listener::onOther);
    Args args;
    event.notify(args);
    EXPECT_EQ(args.calls, (std::vector<std::string>{"a", "a/other"}));
}

TEST(Event, RemovingAnAbsentListenerDoesNothing) {
    kit::Event<Args> event;
    Listener a{"a"}, b{"b"};
    event.add(&a, &Listener::onEvent);
    event.remove(&b, &Listener::onEvent);
    // The object is registered but with another method, so this must not remove it.
    event.remove(&a, &Listener::onOther);
    EXPECT_EQ(event.size(), 1u);
    event.remove(&a, &Listener::onEvent);
    EXPECT_EQ(event.size(), 0u);
    Args args;
    event.notify(args);
    EXPECT_TRUE(args.calls.empty());
}

// During the first round, first removes a listener whose turn is still to come and adds another.
// The round still calls removed and leaves out late.
TEST(Event, ChangesMadeByAListenerTakeEffectFromTheNextNotification) {
    kit::Event<Args> event;
    Listener late{"late"}, removed{"removed"};
    Listener first{"first", &event, &late, &removed};
    event.add(&first, &Listener::onEvent);
    event.add(&removed, &Listener::onEvent);

    Args once;
    event.notify(once);
    EXPECT_EQ(once.calls, (std::vector<std::string>{"first", "removed"}));

    // The second round makes no changes of its own, so it shows just the result of the first.
    first.toAdd = first.toRemove = nullptr;
    Args twice;
    event.notify(twice);
    EXPECT_EQ(twice.calls, (std::vector<std::string>{"first", "late"}));
}

// The listener was added before the event was disabled, so an empty list means the notification
// was dropped.
TEST(Event, ADisabledEventDropsNotifications) {
    kit::Event<Args> event;
    Listener a{"a"};
    event.add(&a, &Listener::onEvent);
    event.setEnabled(false);
    Args args;
    event.notify(args);
    EXPECT_TRUE(args.calls.empty());
}

}  // namespace
