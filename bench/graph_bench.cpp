// calculateGraph and one paint of a 24-month graph with both averages at 1000 x 600.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPainter>

#include "core/analysis/market_lists.h"
#include "ui/graph/graph_paint_box.h"
#include "feed/demo/market_generator.h"

namespace {

using namespace tarnwick;

// Times one graph calculation and one paint per iteration for a share in the middle of a generated
// market, with simple or with exponential averages. Market is built once through a static and also
// holds the all-share average that calculateGraph takes. Each iteration points a GraphDrawing at
// the store and the new model and paints onto one 1000 x 600 image reused across iterations.
struct Market {
  PriceStore store;
  std::vector<float> average;
  Market() {
    demo::MarketOptions options;
    options.today = {2026, 6, 10};
    const auto model = demo::generateMarket(options);
    store = demo::storeUpTo(model, model.storeEnd);
    average = allShareAverage(store, Scope::AllShares, pennyFlags(store));
  }
};

const Market& market() {
  static const Market m;
  return m;
}

void BM_CalculateAndPaint(benchmark::State& state, AverageType type) {
  GraphRequest request;
  request.marketAverage = false;
  // Half the share count picks a slot in the middle of the store, and marketAverage false graphs
  // that share rather than the market.
  request.share = market().store.ShareCount() / 2;
  request.type = type;
  QImage image(1000, 600, QImage::Format_RGB32);
  for (auto _ : state) {
    const GraphModel model = calculateGraph(market().store, market().average, request);
    GraphDrawing drawing;
    drawing.store = &market().store;
    drawing.model = &model;
    drawing.width = 1000;
    drawing.height = 600;
    QPainter painter(&image);
    paintGraph(painter, drawing);
  }
}

BENCHMARK_CAPTURE(BM_CalculateAndPaint, simple, AverageType::Simple)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_CalculateAndPaint, exponential, AverageType::Exponential)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  // This must be set before QApplication is built, so Qt uses the offscreen platform and needs no
  // display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
}
