#pragma once
// A page benchmark's proof that it measured painting: the paint events its
// widget received. A figure reported with no paint measured nothing.
#include <viewkit/JEvent.h>
#include <viewkit/JObject.h>
#include <viewkit/JWidget.h>

#include <benchmark/benchmark.h>

class PaintCount : public JObject
{
public:
    explicit PaintCount(JWidget* widget) : mWidget(widget) { mWidget->InstallEventFilter(this); }
    ~PaintCount() override { mWidget->RemoveEventFilter(this); }

    bool EventFilter(JObject*, JEvent* event) override
    {
        if (event->Type() == JEvent::Paint)
            ++mCount;
        return false;
    }

    int Count() const { return mCount; }
    void Reset() { mCount = 0; }

    // Reports the count as "paints", and fails the benchmark without one.
    void Report(benchmark::State& state, int atLeast = 1) const
    {
        state.counters["paints"] = mCount;
        if (mCount < atLeast)
            state.SkipWithError("the widget measured never painted");
    }

private:
    JWidget* mWidget;
    int mCount = 0;
};
