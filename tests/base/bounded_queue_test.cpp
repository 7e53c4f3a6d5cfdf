// The bounded queue's answers: accepted/full/closed, deadlines on both sides, and the end of
// the stream once every sender is gone, with many producers keeping their own order.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "base/bounded_queue.h"

namespace tamrel {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

TEST(BoundedQueue, TrySendAnswersFullAtCapacityAndKeepsOrder) {
  auto [sender, receiver] = make_bounded_queue<int>(3);
  EXPECT_EQ(sender.try_send(1), TrySendResult::accepted);
  EXPECT_EQ(sender.try_send(2), TrySendResult::accepted);
  EXPECT_EQ(sender.try_send(3), TrySendResult::accepted);
  EXPECT_EQ(sender.try_send(4), TrySendResult::full);
  EXPECT_EQ(receiver.receive().value(), 1);
  EXPECT_EQ(sender.try_send(5), TrySendResult::accepted);
  EXPECT_EQ(receiver.receive().value(), 2);
  EXPECT_EQ(receiver.receive().value(), 3);
  EXPECT_EQ(receiver.receive().value(), 5);
}

TEST(BoundedQueue, SendsAnswerClosedOnceTheReceiverIsGone) {
  auto [sender, receiver] = make_bounded_queue<int>(1);
  { auto gone = std::move(receiver); }
  EXPECT_EQ(sender.try_send(1), TrySendResult::closed);
  EXPECT_EQ(sender.send_until(1, Clock::now() + 1s), SendResult::closed);
}

TEST(BoundedQueue, ReceiverDrainsThenSeesAllSendersGone) {
  auto [sender, receiver] = make_bounded_queue<std::string>(4);
  {
    QueueSender<std::string> copy = sender;
    EXPECT_EQ(copy.try_send("from copy"), TrySendResult::accepted);
    EXPECT_EQ(sender.try_send("from original"), TrySendResult::accepted);
    auto gone = std::move(sender);
  }
  EXPECT_EQ(receiver.receive().value(), "from copy");
  EXPECT_EQ(receiver.receive().value(), "from original");
  EXPECT_EQ(receiver.receive().error(), ReceiveFailure::disconnected);
  EXPECT_EQ(receiver.receive_until(Clock::now() + 1s).error(), ReceiveFailure::disconnected);
}

TEST(BoundedQueue, DeadlinesEndWaitsOnBothSides) {
  auto [sender, receiver] = make_bounded_queue<int>(1);
  EXPECT_EQ(receiver.receive_until(Clock::now() + 20ms).error(), ReceiveFailure::timed_out);
  EXPECT_EQ(sender.try_send(1), TrySendResult::accepted);
  EXPECT_EQ(sender.send_until(2, Clock::now() + 20ms), SendResult::timed_out);
  // A wait for room ends as soon as the receiver makes some.
  std::thread consumer([&receiver] {
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(receiver.receive().value(), 1);
    EXPECT_EQ(receiver.receive().value(), 3);
  });
  EXPECT_EQ(sender.send_until(3, Clock::now() + 60s), SendResult::accepted);
  consumer.join();
}

TEST(BoundedQueue, ClosingReleasesQueuedValuesAndTheHandlesTheyCarry) {
  auto [sender, receiver] = make_bounded_queue<QueueSender<int>>(2);
  auto [reply_sender, reply_receiver] = make_bounded_queue<int>(1);
  EXPECT_EQ(sender.try_send(std::move(reply_sender)), TrySendResult::accepted);
  { auto gone = std::move(receiver); }
  // The only reply sender sat in the abandoned queue; its receiver must learn it is gone.
  EXPECT_EQ(reply_receiver.receive_until(Clock::now() + 5s).error(), ReceiveFailure::disconnected);
}

TEST(BoundedQueue, ManyProducersKeepTheirOwnOrderAtAnyCapacity) {
  constexpr int kProducers = 4;
  constexpr int kPerProducer = 5'000;
  // Capacity 1 is kept by counting, 2 is the smallest ring, 16 lets producers run ahead.
  for (const std::size_t capacity : {1u, 2u, 16u}) {
    auto [sender, receiver] = make_bounded_queue<std::pair<int, int>>(capacity);
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p) {
      producers.emplace_back([p, mine = sender] mutable {
        for (int i = 0; i < kPerProducer; ++i) {
          ASSERT_EQ(mine.send_until({p, i}, Clock::time_point::max()), SendResult::accepted);
        }
      });
    }
    { auto gone = std::move(sender); }
    std::vector<int> next(kProducers, 0);
    int received = 0;
    while (auto item = receiver.receive()) {
      ASSERT_EQ(item->second, next[item->first]) << "producer " << item->first << ", capacity " << capacity;
      ++next[item->first];
      ++received;
    }
    for (auto& producer : producers) producer.join();
    EXPECT_EQ(received, kProducers * kPerProducer) << "capacity " << capacity;
  }
}

TEST(BoundedQueue, CapacityOneHoldsExactlyOneValue) {
  auto [sender, receiver] = make_bounded_queue<int>(1);
  for (int round = 0; round < 3; ++round) {
    EXPECT_EQ(sender.try_send(round), TrySendResult::accepted);
    EXPECT_EQ(sender.try_send(99), TrySendResult::full);
    EXPECT_EQ(receiver.receive().value(), round);
  }
}

}  // namespace
}  // namespace tamrel
