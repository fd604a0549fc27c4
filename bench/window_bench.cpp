// The window rebuilding every list, the graph and the portfolio after a change of scope,
// every widget filled, on a 5,000-share market (offscreen).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QTemporaryDir>

#include "feed/demo/market_generator.h"
#include "ui/main_window.h"
#include "ui/message_boxes.h"
#include "ui/widgets/spin_edit.h"
#include "core/store/prices_file.h"

namespace {

using namespace tarnwick;

class SilentBoxes final : public MessageBoxes {
 public:
  Answer confirm(QWidget*, const QString&, bool) override { return Answer::No; }
  void error(QWidget*, const QString&) override {}
  bool errorOffering(QWidget*, const QString&, const QString&) override { return false; }
  bool offer(QWidget*, const QString&, const QString&, const QString&) override { return false; }
  void inform(QWidget*, const QString&) override {}
  void tell(QWidget*, const QString&) override {}
};

struct Window {
  QTemporaryDir dir;
  SilentBoxes boxes;
  std::unique_ptr<MainWindow> form;
  Window() {
    demo::MarketOptions options;
    options.today = {2026, 6, 10};
    options.shareCount = 5000;
    const auto model = demo::generateMarket(options);
    savePricesFile(dir.path().toStdString(), demo::storeUpTo(model, model.storeEnd));
    form = std::make_unique<MainWindow>(WindowEnvironment{dir.path().toStdString(), dir.filePath("settings.conf"), &boxes});
    form->startUp();
    form->show();
  }
};

Window& window() {
  static Window w;
  return w;
}

// The scope box chosen as a user does, between all shares and no pennies.
void BM_ScopeChange(benchmark::State& state) {
  auto* scope = window().form->findChild<QComboBox*>("lstPennies");
  if (!scope) {
    state.SkipWithError("the window has no scope box lstPennies");
    return;
  }
  int index = 0;
  for (auto _ : state) {
    index = 1 - index;
    scope->setCurrentIndex(index);
    emit scope->activated(index);
    QApplication::processEvents();
  }
}

// One change of a spin edit: the Above and Below lists and the graph.
void BM_AverageSpinChange(benchmark::State& state) {
  auto* average1 = window().form->findChild<SpinEdit*>("spnAverage1");
  if (!average1) {
    state.SkipWithError("the window has no spin edit spnAverage1");
    return;
  }
  int period = 20;
  for (auto _ : state) {
    average1->setValue(period = period == 20 ? 21 : 20);
    QApplication::processEvents();
  }
}

BENCHMARK(BM_ScopeChange)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AverageSpinChange)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  window().form.reset();
}
