// SPDX-License-Identifier: GPL-3.0-or-later
// The block loop of kestrel-analyze: blocks follow the frames actually read.
#include "tools/kestrel_analyze/analysis_run.h"

#include "view/layout.h"

namespace kestrel::analyze {

// Hands every block to the output and, with pictures, to the view.
class AnalysisRun::Observers final : public BlockObserver {
 public:
  Observers(BlockObserver& first, BlockObserver* second, BlockObserver* third)
      : first_(first), second_(second), third_(third) {}
  void levelsMeasured(const PeakScan& peaks) override {
    first_.levelsMeasured(peaks);
    if (second_ != nullptr) second_->levelsMeasured(peaks);
    if (third_ != nullptr) third_->levelsMeasured(peaks);
  }
  void displayStep(const BlockResult& block) override {
    first_.displayStep(block);
    if (second_ != nullptr) second_->displayStep(block);
    if (third_ != nullptr) third_->displayStep(block);
  }

 private:
  BlockObserver& first_;
  BlockObserver* second_;
  BlockObserver* third_;
};

AnalysisRun::AnalysisRun(const Options& options, const AnalysisInput& input)
    : input_(input), driver_(input.device), analyser_(std::make_unique<Analyser>(driver_, queue_)) {
  const Settings settings = settingsAt(options, input.rate);
  if (options.pictureDir) {
    view_ = std::make_unique<View>(*analyser_);
    view_->applySettings(settings);
    const ClientSize client = clientSizeForPlot(options.plotWidth, options.plotHeight);
    view_->resize(client.width, client.height);
  } else {
    analyser_->applySettings(settings);
  }
}

AnalysisRun::~AnalysisRun() = default;

std::string AnalysisRun::run(BlockWriter& writer, Measurement* measurement) {
  Observers observers(writer, view_.get(), extra_);
  analyser_->setObserver(&observers);
  std::string failure;
  const StartResult started = analyser_->start(0);
  if (started.outcome != StartOutcome::Started) {
    failure = started.errorText;
  }
  WaveMessage message;
  // A file runs until its data ends, whatever its header says (a length it does not know, or
  // one it overstates); a failed output (a closed pipe) ends the run too.
  while (failure.empty() && writer.ok() &&
         (!input_.blocks || writer.blocksWritten() < *input_.blocks)) {
    const std::int64_t before = input_.file ? input_.file->position() : 0;
    const Delivery delivered = deliverNextBlock(driver_, input_);
    if (delivered == Delivery::End) break;
    if (delivered == Delivery::Block && measurement != nullptr && input_.precise) {
      // The frames this buffer took from the file, and no padding, reach the analyser.
      const std::int64_t frames = input_.file->position() - before;
      if (!measurement->processFrom(*input_.precise, frames)) {
        failure = "cannot read '" + input_.name + "' at full precision at block " +
                  std::to_string(writer.blocksWritten()) + ": " +
                  input_.precise->readError().value_or("fewer frames than at 16 bits");
        break;
      }
    }
    if (delivered == Delivery::ReadFailed) {
      failure = readFailure(input_, writer.blocksWritten());
    } else if (delivered == Delivery::Stopped) {
      failure = "the input stopped delivering after " + std::to_string(writer.blocksWritten()) +
                " blocks";
    } else {
      while (queue_.tryTake(message)) analyser_->handleMessage(message);
    }
  }
  analyser_->setObserver(nullptr);
  analyser_->stop();
  return failure;
}

}  // namespace kestrel::analyze
