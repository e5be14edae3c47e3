// kestrel-analyze: the analyser's engine on the command line. Plays a file (or silence under
// the self-test) through a simulated input device, one buffer at a time, and prints what the
// analyser computes for every block.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "capture/analyser.h"
#include "capture/drivers/simulated/simulated_driver.h"
#include "capture/notification_queue.h"
#include "tools/kestrel_analyze/block_writer.h"
#include "tools/kestrel_analyze/input.h"
#include "tools/kestrel_analyze/live.h"
#include "tools/kestrel_analyze/options.h"
#include "view/view.h"
#include "view/view_pictures.h"

namespace {

using namespace kestrel;

// Hands every block to the output writer and, with --picture, to the picture renderer.
class BothObservers final : public BlockObserver {
 public:
  BothObservers(BlockObserver& first, BlockObserver* second) : first_(first), second_(second) {}
  void levelsMeasured(const PeakScan& peaks) override {
    first_.levelsMeasured(peaks);
    if (second_ != nullptr) second_->levelsMeasured(peaks);
  }
  void displayStep(const BlockResult& block) override {
    first_.displayStep(block);
    if (second_ != nullptr) second_->displayStep(block);
  }

 private:
  BlockObserver& first_;
  BlockObserver* second_;
};

int usageError(const std::string& why) {
  std::fprintf(stderr, "kestrel-analyze: %s\n%s", why.c_str(), analyze::kUsage);
  return 2;
}

int run(const analyze::Options& options) {
  auto input = analyze::openAnalysisInput(options);
  if (!input) {
    std::fprintf(stderr, "kestrel-analyze: %s\n", input.error().text.c_str());
    return 1;
  }
  const std::int32_t rate = input->rate;
  const std::int64_t blocks = input->blocks;

  if (options.pictureDir) {
    // Find out now, not after the whole run, that the pictures cannot be written.
    std::error_code error;
    std::filesystem::create_directories(*options.pictureDir, error);
    if (error) {
      std::fprintf(stderr, "kestrel-analyze: cannot create '%s': %s\n", options.pictureDir->c_str(),
                   error.message().c_str());
      return 1;
    }
  }

  sim::SimulatedDriver driver(std::move(input->device));
  NotificationQueue queue;
  auto analyser = std::make_unique<Analyser>(driver, queue);

  // A fresh program start: four buffers of zeros, then the settings, then Start. With pictures
  // the settings go through the view, as the window's commands do, and the window is sized so
  // that the plot has the size asked for.
  const Settings settings = analyze::settingsAt(options, rate);
  std::unique_ptr<View> picture;
  if (options.pictureDir) {
    picture = std::make_unique<View>(*analyser);
    picture->applySettings(settings);
    const ClientSize client = clientSizeForPlot(options.plotWidth, options.plotHeight);
    picture->resize(client.width, client.height);
  } else {
    analyser->applySettings(settings);
  }

  analyze::BlockWriter writer(stdout, options.format, analyze::Flushing::InChunks);
  BothObservers observers(writer, picture.get());
  analyser->setObserver(&observers);

  const StartResult started = analyser->start(0);
  if (started.outcome != StartOutcome::Started) {
    std::fprintf(stderr, "kestrel-analyze: %s\n", started.errorText.c_str());
    return 1;
  }
  WaveMessage message;
  while (writer.blocksWritten() < blocks && writer.ok()) {
    if (!driver.deliverBuffer()) {
      std::fprintf(stderr, "kestrel-analyze: the input stopped delivering after %lld blocks\n",
                   static_cast<long long>(writer.blocksWritten()));
      analyser->stop();
      return 1;
    }
    while (queue.tryTake(message)) analyser->handleMessage(message);
  }
  analyser->setObserver(nullptr);
  analyser->stop();
  if (!writer.flush() || std::fflush(stdout) != 0) {
    std::fprintf(stderr, "kestrel-analyze: could not write the output\n");
    return 1;
  }
  if (picture) {
    if (auto written = writeViewPictures(*picture, *options.pictureDir); !written) {
      std::fprintf(stderr, "kestrel-analyze: %s\n", written.error().text.c_str());
      return 1;
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  const kestrel::analyze::ParseResult parsed = kestrel::analyze::parseOptions(args);
  if (!parsed.options) return usageError(parsed.error);
  if (parsed.options->help) {
    std::fputs(kestrel::analyze::kUsage, stdout);
    return 0;
  }
  if (parsed.options->capabilities) return kestrel::analyze::printCapabilities();
  if (parsed.options->listDevices) return kestrel::analyze::listDevices();
  if (parsed.options->device) return kestrel::analyze::runLive(*parsed.options);
  return run(*parsed.options);
}
