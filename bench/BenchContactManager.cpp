#include "BenchContactBook.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int Contacts = 10000;

// Numbers as a device reports them: three hits on personal numbers, one on a
// company number and one miss in every five.
std::vector<JString> Numbers()
{
    std::vector<JString> numbers;
    for (int i = 0; i < 5000; ++i) {
        int contact = i * 7919 % Contacts;
        switch (i % 5) {
        case 3:
            numbers.push_back(JString::Format("010%08d", contact));
            break;
        case 4:
            numbers.push_back(JString::Format("139%08d", contact));
            break;
        default:
            numbers.push_back(JString::Format("138%08d", contact));
        }
    }
    return numbers;
}

// The baseline: one unordered_map lookup of the same keys, no normalising,
// no snapshot, no copy of the answer.
void UnorderedMapBaseline(benchmark::State& state)
{
    std::unordered_map<std::string, JString> map;
    for (int i = 0; i < Contacts; ++i)
        map.emplace(JString::Format("138%08d", i).StdString(), JString::Format("Contact %d", i));
    auto numbers = Numbers();
    size_t next = 0;
    for (auto _ : state) {
        auto found = map.find(numbers[next].StdString());
        benchmark::DoNotOptimize(found);
        next = next + 1 == numbers.size() ? 0 : next + 1;
    }
}
BENCHMARK(UnorderedMapBaseline)->Iterations(1000000);

void PhoneNumberName(benchmark::State& state)
{
    auto& book = BenchContactBook(Contacts);
    auto numbers = Numbers();
    size_t next = 0;
    for (auto _ : state) {
        JString name = book.PhoneNumberName(numbers[next]);
        benchmark::DoNotOptimize(name);
        next = next + 1 == numbers.size() ? 0 : next + 1;
    }
}
BENCHMARK(PhoneNumberName)->Iterations(1000000);

} // namespace
