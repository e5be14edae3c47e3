// SPDX-License-Identifier: GPL-3.0-or-later
// Kestrel: the window over the sound server's inputs. Reads no command line, file or setting,
// and stores nothing.
#include <cstdio>
#include <exception>

#include "app/application.h"
#include "app/qt_message_boxes.h"
#include "app/tform1.h"
#include "app/tform2.h"
#include "capture/drivers/pulse/pulse_driver.h"
#include "diagnostics/real_process_starter.h"

int main(int argc, char** argv) {
  using namespace kestrel;
  app::Application application(argc, argv);
  app::QtMessageBoxes boxes;
  application.setMessageBoxes(&boxes);
  try {
    pulse::PulseDriver driver;
    RealProcessStarter starter;
    app::TForm1 Form1(driver, boxes, starter);
    app::TForm2 Form2(&Form1);  // hidden until the Help command shows it
    Form1.setCapabilitiesDialog(&Form2);
    boxes.setWindow(&Form1);
    application.closeOnTerminationSignals(&Form1);
    Form1.show();
    application.exec();
  } catch (const std::exception& e) {
    boxes.show({e.what(), "Kestrel", app::BoxIcon::Exclamation, app::BoxOwner::Application});
  } catch (...) {
    boxes.show({"", "Kestrel", app::BoxIcon::Exclamation, app::BoxOwner::Application});
  }
  return 0;
}
