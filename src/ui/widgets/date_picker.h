// A date picker with a drop-down calendar that says when its calendar closes.
#pragma once

#include <QDateEdit>

namespace tarnwick {

class DatePicker : public QDateEdit {
  Q_OBJECT

 public:
  explicit DatePicker(QWidget* parent = nullptr);

 signals:
  // The drop-down calendar has closed, whether a date was picked or not.
  void closedUp();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace tarnwick
