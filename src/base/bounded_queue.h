// A bounded first-in first-out queue with many senders and one receiver, made by
// make_bounded_queue(capacity). Senders are copyable handles: the queue notices when the last
// one is gone, and the receiver then drains what is left and learns that nothing more can
// come. When the receiver is gone, every send answers `closed`. A sender may offer without
// waiting (try_send: accepted, full or closed) or wait for room until a deadline; the receiver
// waits as long as needed or until a deadline. Bounded memory is the point: a producer that
// must never block uses try_send and decides itself what a full queue means.
//
// The queue is a ring of cells with sequence numbers (the bounded queue of D. Vyukov): a send
// claims a cell with one compare-and-swap and the receiver takes cells in order without a lock,
// so producers on hot paths never queue up behind a mutex. The mutex and condition variables
// are used only to sleep and wake a side that has to wait.
//
// Any number of threads may send through the same sender handle at once; copying, assigning or
// destroying a handle, and everything on the receiver, needs the handle to be unshared.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <utility>

namespace tamrel {

enum class TrySendResult { accepted, full, closed };
enum class SendResult { accepted, timed_out, closed };
enum class ReceiveFailure { timed_out, disconnected };

namespace bounded_queue_detail {

template <class T>
class Ring {
 public:
  // The sequence scheme needs two cells at least; a capacity of one is then kept by counting.
  explicit Ring(std::size_t capacity)
      : capacity_(capacity), slots_(capacity < 2 ? 2 : capacity), cells_(new Cell[slots_]) {
    for (std::size_t i = 0; i < slots_; ++i) cells_[i].sequence.store(i, std::memory_order_relaxed);
  }
  Ring(const Ring&) = delete;
  Ring& operator=(const Ring&) = delete;
  // Values sent after the receiver stopped are still in their cells.
  ~Ring() {
    while (take()) {
    }
  }

  enum class Offer { accepted, full };

  // Moves `value` in only when a cell was free.
  Offer offer(T& value) {
    std::size_t position = enqueue_position_.load(std::memory_order_relaxed);
    for (;;) {
      Cell& cell = cells_[position % slots_];
      const std::size_t sequence = cell.sequence.load(std::memory_order_acquire);
      const auto difference = static_cast<std::intptr_t>(sequence - position);
      if (difference == 0) {
        if (beyond_capacity(position)) return Offer::full;
        if (enqueue_position_.compare_exchange_weak(position, position + 1, std::memory_order_relaxed)) {
          ::new (static_cast<void*>(cell.storage)) T(std::move(value));
          cell.sequence.store(position + 1);  // sequentially consistent: see Shared
          return Offer::accepted;
        }
      } else if (difference < 0) {
        return Offer::full;
      } else {
        position = enqueue_position_.load(std::memory_order_relaxed);
      }
    }
  }

  // The oldest published value; only the one receiver calls this.
  std::optional<T> take() {
    const std::size_t position = dequeue_position_.load(std::memory_order_relaxed);
    Cell& cell = cells_[position % slots_];
    if (cell.sequence.load(std::memory_order_acquire) != position + 1) return std::nullopt;
    T* stored = std::launder(reinterpret_cast<T*>(cell.storage));
    std::optional<T> value(std::move(*stored));
    stored->~T();
    dequeue_position_.store(position + 1);
    cell.sequence.store(position + slots_);  // sequentially consistent: see Shared
    return value;
  }

  [[nodiscard]] bool has_value_ready() const {
    const std::size_t position = dequeue_position_.load(std::memory_order_relaxed);
    return cells_[position % slots_].sequence.load() == position + 1;
  }

  // True when a sender has claimed the next cell to take but not yet published its value.
  [[nodiscard]] bool is_being_filled() const {
    return enqueue_position_.load(std::memory_order_relaxed) != dequeue_position_.load(std::memory_order_relaxed);
  }

  [[nodiscard]] bool has_room() const {
    const std::size_t position = enqueue_position_.load(std::memory_order_relaxed);
    return cells_[position % slots_].sequence.load() >= position &&
           !beyond_capacity(position);
  }

 private:
  [[nodiscard]] bool beyond_capacity(std::size_t position) const {
    return capacity_ < slots_ && position - dequeue_position_.load() >= capacity_;
  }

  struct Cell {
    std::atomic<std::size_t> sequence{0};
    alignas(T) unsigned char storage[sizeof(T)];
  };

  const std::size_t capacity_;
  const std::size_t slots_;
  std::unique_ptr<Cell[]> cells_;
  alignas(64) std::atomic<std::size_t> enqueue_position_{0};
  alignas(64) std::atomic<std::size_t> dequeue_position_{0};
};

template <class T>
struct Shared {
  explicit Shared(std::size_t capacity) : ring(capacity) {}

  Ring<T> ring;
  std::atomic<std::size_t> senders{1};
  std::atomic<bool> receiver_alive{true};
  // Sleeping and waking only: a side announces that it waits, then checks once more, and the
  // other side looks at the announcement after its own change. All four steps are sequentially
  // consistent, so at least one side sees the other and no wake-up is lost.
  std::mutex mutex;
  std::condition_variable item_added;
  std::condition_variable room_made;
  std::atomic<bool> receiver_waiting{false};
  std::atomic<std::size_t> senders_waiting{0};

  void wake_receiver() {
    if (receiver_waiting.load()) {
      std::lock_guard lock(mutex);
      item_added.notify_one();
    }
  }
  void wake_senders() {
    if (senders_waiting.load() > 0) {
      std::lock_guard lock(mutex);
      room_made.notify_all();
    }
  }
};

}  // namespace bounded_queue_detail

template <class T>
class QueueSender;
template <class T>
class QueueReceiver;

template <class T>
std::pair<QueueSender<T>, QueueReceiver<T>> make_bounded_queue(std::size_t capacity);

template <class T>
class QueueSender {
 public:
  using Clock = std::chrono::steady_clock;

  QueueSender(const QueueSender& other) : shared_(other.shared_) { shared_->senders.fetch_add(1); }
  QueueSender(QueueSender&& other) noexcept = default;
  QueueSender& operator=(const QueueSender& other) {
    if (this != &other) {
      release();
      shared_ = other.shared_;
      shared_->senders.fetch_add(1);
    }
    return *this;
  }
  QueueSender& operator=(QueueSender&& other) noexcept {
    if (this != &other) {
      release();
      shared_ = std::move(other.shared_);
    }
    return *this;
  }
  ~QueueSender() { release(); }

  // Offers `value` without waiting. On `full` or `closed` the value is dropped.
  TrySendResult try_send(T value) { return offer(value); }

  // Waits for room until `deadline`. On `timed_out` or `closed` the value is dropped.
  SendResult send_until(T value, Clock::time_point deadline) {
    for (;;) {
      switch (offer(value)) {
        case TrySendResult::accepted:
          return SendResult::accepted;
        case TrySendResult::closed:
          return SendResult::closed;
        case TrySendResult::full:
          break;
      }
      std::unique_lock lock(shared_->mutex);
      shared_->senders_waiting.fetch_add(1);
      bool timed_out = false;
      if (!shared_->ring.has_room() && shared_->receiver_alive.load()) {
        timed_out = shared_->room_made.wait_until(lock, deadline) == std::cv_status::timeout;
      }
      shared_->senders_waiting.fetch_sub(1);
      lock.unlock();
      if (timed_out) {
        const TrySendResult last = offer(value);
        if (last == TrySendResult::accepted) return SendResult::accepted;
        return last == TrySendResult::closed ? SendResult::closed : SendResult::timed_out;
      }
    }
  }

 private:
  template <class U>
  friend std::pair<QueueSender<U>, QueueReceiver<U>> make_bounded_queue(std::size_t capacity);

  explicit QueueSender(std::shared_ptr<bounded_queue_detail::Shared<T>> shared)
      : shared_(std::move(shared)) {}

  TrySendResult offer(T& value) {
    if (!shared_->receiver_alive.load(std::memory_order_acquire)) return TrySendResult::closed;
    if (shared_->ring.offer(value) == bounded_queue_detail::Ring<T>::Offer::full) return TrySendResult::full;
    shared_->wake_receiver();
    return TrySendResult::accepted;
  }

  void release() {
    if (!shared_) return;
    if (shared_->senders.fetch_sub(1) == 1) {
      std::lock_guard lock(shared_->mutex);
      shared_->item_added.notify_all();
    }
    shared_.reset();
  }

  std::shared_ptr<bounded_queue_detail::Shared<T>> shared_;
};

template <class T>
class QueueReceiver {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr int kSpinsBeforeSleeping = 256;

  QueueReceiver(QueueReceiver&&) noexcept = default;
  QueueReceiver& operator=(QueueReceiver&& other) noexcept {
    if (this != &other) {
      close();
      shared_ = std::move(other.shared_);
    }
    return *this;
  }
  QueueReceiver(const QueueReceiver&) = delete;
  QueueReceiver& operator=(const QueueReceiver&) = delete;
  ~QueueReceiver() { close(); }

  // The oldest value, waiting as long as needed; `disconnected` once the queue is empty and
  // every sender is gone.
  std::expected<T, ReceiveFailure> receive() { return receive_until(Clock::time_point::max()); }

  // The oldest value if one is ready now, without waiting.
  std::optional<T> try_receive() { return take(); }

  // As receive(), giving up with `timed_out` at `deadline`.
  std::expected<T, ReceiveFailure> receive_until(Clock::time_point deadline) {
    for (;;) {
      // A sender that has claimed a cell is about to publish it: wait for it briefly rather
      // than paying for a sleep and a wake-up.
      for (int spin = 0; spin < kSpinsBeforeSleeping; ++spin) {
        if (auto value = take()) return std::move(*value);
        if (!shared_->ring.is_being_filled()) break;
      }
      if (auto value = take()) return std::move(*value);
      if (shared_->senders.load() == 0) {
        // A last value may have been published just before its sender went.
        if (auto value = take()) return std::move(*value);
        return std::unexpected(ReceiveFailure::disconnected);
      }
      std::unique_lock lock(shared_->mutex);
      shared_->receiver_waiting.store(true);
      bool timed_out = false;
      if (!shared_->ring.has_value_ready() && shared_->senders.load() > 0) {
        if (deadline == Clock::time_point::max()) {
          shared_->item_added.wait(lock);
        } else {
          timed_out = shared_->item_added.wait_until(lock, deadline) == std::cv_status::timeout;
        }
      }
      shared_->receiver_waiting.store(false);
      lock.unlock();
      if (timed_out) {
        if (auto value = take()) return std::move(*value);
        if (shared_->senders.load() == 0) return std::unexpected(ReceiveFailure::disconnected);
        return std::unexpected(ReceiveFailure::timed_out);
      }
    }
  }

 private:
  template <class U>
  friend std::pair<QueueSender<U>, QueueReceiver<U>> make_bounded_queue(std::size_t capacity);

  explicit QueueReceiver(std::shared_ptr<bounded_queue_detail::Shared<T>> shared)
      : shared_(std::move(shared)) {}

  std::optional<T> take() {
    std::optional<T> value = shared_->ring.take();
    if (value) shared_->wake_senders();
    return value;
  }

  // Values still queued are destroyed here, so that handles they carry (a reply channel, say)
  // are released as soon as nobody can receive them.
  void close() {
    if (!shared_) return;
    shared_->receiver_alive.store(false);
    while (shared_->ring.take()) {
    }
    {
      std::lock_guard lock(shared_->mutex);
      shared_->room_made.notify_all();
    }
    shared_.reset();
  }

  std::shared_ptr<bounded_queue_detail::Shared<T>> shared_;
};

// A queue with room for `capacity` values (at least 1).
template <class T>
std::pair<QueueSender<T>, QueueReceiver<T>> make_bounded_queue(std::size_t capacity) {
  auto shared = std::make_shared<bounded_queue_detail::Shared<T>>(capacity == 0 ? 1 : capacity);
  return {QueueSender<T>(shared), QueueReceiver<T>(shared)};
}

}  // namespace tamrel
