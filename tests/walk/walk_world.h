// What one walk works in: a fresh working folder holding copies of the starting files,
// scripted message boxes, the window started on the folder and shown, and the servers
// an Update may be pointed at.
#pragma once

#include <QString>
#include <QtGlobal>
#include <memory>
#include <optional>
#include <utility>

#include "test_support.h"

namespace tarnwick::walk {

// A rule the walk found broken: which one (a shrunk walk must break the same) and what was
// found.
struct Broken {
  QString rule;
  QString detail;
};

// The servers every walk shares; they outlive the walks and their replays.
struct Servers {
  quint16 servicePort = 0;  // the running tarnwick-priced's price server
  quint16 serviceWebPort = 0;
  quint16 silentPort = 0;  // takes the connection and never answers
  quint16 closedPort = 0;  // nobody listens
};

class World {
 public:
  // Copies every file of `startFolder` into a working folder of its own and starts the
  // window there, shown and active; started() is false when it would not start.
  World(const QString& startFolder, const Servers& servers);
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  bool started() const { return form_ != nullptr; }
  MainWindow& form() { return *form_; }
  const MainWindow& form() const { return *form_; }
  ScriptedBoxes& boxes() { return boxes_; }
  const WorkingFolder& folder() const { return folder_; }
  const Servers& servers() const { return servers_; }
  // Starts the window again on the working folder, as the user starts the program after
  // an Exit; with `startingFiles` the files of the folder are first put back as the walk
  // began with them (the prices' earlier days come back, and with them days to download).
  bool startAgain(bool startingFiles);
  // A rule found broken in the middle of an action, reported with the checks after it.
  void notice(Broken broken) {
    if (!noticed_) noticed_ = std::move(broken);
  }
  std::optional<Broken> takeNoticed() { return std::exchange(noticed_, std::nullopt); }
  // The price server and web host the next Update asks, and how long it waits for a word.
  void pointUpdateAt(quint16 serverPort, quint16 webPort, int timeoutSeconds);

 private:
  void copyStartingFiles();
  bool startWindow();

  QString startFolder_;
  WorkingFolder folder_;
  ScriptedBoxes boxes_;
  Servers servers_;
  std::unique_ptr<MainWindow> form_;
  std::optional<Broken> noticed_;
};

}  // namespace tarnwick::walk
