#pragma once

#include <corekit/JSignalSlot.h>
#include <corekit/JSlotOwner.h>
#include <corekit/JThread.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <tuple>
#include <type_traits>
#include <vector>

// Signals carry every notification. A slot connected with AutoConnection runs
// at once when the signal is emitted on the thread registered with
// JSignalSlot::SetThreadID, and is queued to that thread from any other one.
//
// Slots are shared-owned by the signal; an emission works on a snapshot of the
// slot list, so connecting or disconnecting while another thread emits is
// safe. A queued call holds only a weak reference to its slot and checks at
// run time that the slot is still connected and its receiver alive: it never
// runs once the signal is destroyed, the slot disconnected, or the receiver (a
// JSlotOwner) destroyed.

enum JConnectionType : int32_t
{
    AutoConnection = 0,
    DirectConnection = 1,
    QueuedConnection = 2,
};

template <typename... Args> class JSignal;

template <typename... Args> class JSlot
{
public:
    JSlot(const JSlot&) = delete;
    JSlot& operator=(const JSlot&) = delete;
    virtual ~JSlot() = default;

    virtual void exec(Args&... args) = 0;

    // Null for a slot that is not a member function.
    const void* Receiver() const { return mReceiver; }
    bool IsLive() const
    {
        return mConnected.load(std::memory_order_acquire) && !(mTracked && mReceiverToken.expired());
    }

    const JConnectionType type;

protected:
    explicit JSlot(JConnectionType type) : type(type) {}
    JSlot(JConnectionType type, const void* receiver, std::weak_ptr<const void> token, bool tracked)
        : type(type), mReceiver(receiver), mReceiverToken(std::move(token)), mTracked(tracked)
    {
    }

private:
    friend class JSignal<Args...>;

    std::atomic<bool> mConnected = true;
    const void* mReceiver = nullptr;
    std::weak_ptr<const void> mReceiverToken;
    bool mTracked = false;
};

template <typename... Args> class JOrdinarySlot final : public JSlot<Args...>
{
public:
    JOrdinarySlot(std::function<void(Args...)> function, JConnectionType type)
        : JSlot<Args...>(type), mFunction(std::move(function))
    {
    }

    void exec(Args&... args) override { mFunction(args...); }

private:
    std::function<void(Args...)> mFunction;
};

template <typename T, typename... Args> class JMemberSlot final : public JSlot<Args...>
{
public:
    using Member = void (T::*)(Args...);

    JMemberSlot(T* object, Member member, JConnectionType type)
        : JSlot<Args...>(type, object, Token(object), Tracked), mObject(object), mMember(member)
    {
    }

    void exec(Args&... args) override { (mObject->*mMember)(args...); }

private:
    static constexpr bool Tracked = std::is_convertible_v<T*, const JSlotOwner*>;

    static std::weak_ptr<const void> Token(T* object)
    {
        if constexpr (Tracked)
            return static_cast<const JSlotOwner*>(object)->SlotToken();
        else
            return {};
    }

    T* mObject;
    Member mMember;
};

template <typename... Args> class JSignal
{
public:
    using Slot = JSlot<Args...>;
    // Names one connection for Disconnect; it does not keep the slot alive.
    using Connection = std::weak_ptr<Slot>;

    JSignal() = default;
    JSignal(const JSignal&) = delete;
    JSignal& operator=(const JSignal&) = delete;

    virtual ~JSignal()
    {
        if (mSlots) {
            for (const auto& slot : *mSlots)
                slot->mConnected.store(false, std::memory_order_release);
        }
    }

    Connection Connect(std::function<void(Args...)> function, JConnectionType type = AutoConnection)
    {
        return Append(std::make_shared<JOrdinarySlot<Args...>>(std::move(function), type));
    }

    // When T is a JSlotOwner the connection dies with the object; otherwise
    // the object must outlive the connection.
    template <typename T>
    Connection Connect(T* object, void (T::*member)(Args...), JConnectionType type = AutoConnection)
    {
        return Append(std::make_shared<JMemberSlot<T, Args...>>(object, member, type));
    }

    // False when the connection is no longer there.
    bool Disconnect(const Connection& connection)
    {
        std::shared_ptr<Slot> target = connection.lock();
        return target && Remove([&](const Slot& slot) { return &slot == target.get(); });
    }

    // Every member slot of the receiver; false when it had none.
    template <typename T> bool Disconnect(const T* receiver)
    {
        const void* address = receiver;
        return Remove([address](const Slot& slot) { return slot.Receiver() == address; });
    }

    void operator()(Args... args) const
    {
        std::shared_ptr<const SlotList> slots = Snapshot();
        if (!slots)
            return;
        const bool onSlotThread = JSignalSlot::ThreadID() == JThread::CurrentThreadID();
        for (const auto& slot : *slots) {
            switch (slot->type) {
            case AutoConnection:
                if (onSlotThread)
                    Call(*slot, args...);
                else
                    Queue(slot, args...);
                break;
            case DirectConnection:
                Call(*slot, args...);
                break;
            case QueuedConnection:
                Queue(slot, args...);
                break;
            default:
                break;
            }
        }
    }

private:
    using SlotList = std::vector<std::shared_ptr<Slot>>;

    static void Call(Slot& slot, Args&... args)
    {
        if (slot.IsLive())
            slot.exec(args...);
    }

    static void Queue(const std::shared_ptr<Slot>& slot, Args&... args)
    {
        if (!slot->IsLive())
            return;
        JSignalSlot::Push([weak = std::weak_ptr<Slot>(slot),
                           values = std::tuple<std::decay_t<Args>...>(args...)]() mutable {
            std::shared_ptr<Slot> target = weak.lock();
            if (target && target->IsLive())
                std::apply([&](auto&... copies) { target->exec(copies...); }, values);
        });
    }

    std::shared_ptr<const SlotList> Snapshot() const
    {
        std::shared_lock lock(mMutex);
        return mSlots;
    }

    Connection Append(std::shared_ptr<Slot> added)
    {
        std::lock_guard lock(mMutex);
        auto slots = std::make_shared<SlotList>();
        if (mSlots) {
            slots->reserve(mSlots->size() + 1);
            for (const auto& slot : *mSlots) {
                if (slot->IsLive())
                    slots->push_back(slot);
            }
        }
        slots->push_back(added);
        mSlots = std::move(slots);
        return added;
    }

    // Copies the list without the matching slots and those whose receiver is
    // gone; a matching slot is marked disconnected so that calls already
    // queued for it, or an emission still holding the old list, skip it.
    template <typename Predicate> bool Remove(Predicate matches)
    {
        std::lock_guard lock(mMutex);
        if (!mSlots)
            return false;
        auto slots = std::make_shared<SlotList>();
        bool removed = false;
        for (const auto& slot : *mSlots) {
            if (matches(*slot)) {
                slot->mConnected.store(false, std::memory_order_release);
                removed = true;
            } else if (slot->IsLive()) {
                slots->push_back(slot);
            }
        }
        if (slots->empty())
            mSlots.reset();
        else
            mSlots = std::move(slots);
        return removed;
    }

    // Emissions only copy the list pointer and do not wait for one another.
    mutable std::shared_mutex mMutex;
    std::shared_ptr<const SlotList> mSlots;
};
