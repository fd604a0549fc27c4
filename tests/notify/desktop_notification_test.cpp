// The desktop notification against a stand-in notification service (python3-dbusmock's
// notification daemon) on a private session bus of the test's own: what arrives, and
// that every way of not arriving (no bus, no service, a refusal, a service that hangs)
// comes back as such, within the timeout. And the summaries and bodies of an evening's
// alerts.
#include "notify/desktop_notification.h"

#include <sys/prctl.h>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <memory>

#include "core/store/price_text.h"
#include "notify/alerts_notification.h"

using namespace tarnwick;
using namespace std::chrono_literals;
using notify::NotificationOutcome;
using Result = NotificationOutcome::Result;

Q_DECLARE_METATYPE(Result)

namespace {

const QString NotificationService = QStringLiteral("org.freedesktop.Notifications");
const QString NotificationPath = QStringLiteral("/org/freedesktop/Notifications");

MarketDate day(int year, int month, int dayOfMonth) { return makeMarketDate({year, month, dayOfMonth}); }

// The process is killed when the test ends, however it ends (a timeout included).
void endWithTheTest(QProcess& process) {
  process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
}

// A session bus of the test's own, in a temporary folder: no service files, so nothing
// is started on demand and only what the test runs answers.
class PrivateBus {
 public:
  PrivateBus() {
    const QString config = folder_.filePath(QStringLiteral("bus.conf"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly)) return;
    file.write("<busconfig>\n  <type>session</type>\n  <listen>unix:dir=" + folder_.path().toUtf8() +
               "</listen>\n  <auth>EXTERNAL</auth>\n"
               "  <policy context=\"default\"><allow send_destination=\"*\"/><allow receive_sender=\"*\"/>"
               "<allow own=\"*\"/></policy>\n"
               "</busconfig>\n");
    file.close();
    // It complains of limits it may not raise where the test runs, which matters not here.
    daemon_.setStandardErrorFile(QProcess::nullDevice());
    endWithTheTest(daemon_);
    daemon_.start(TARNWICK_DBUS_DAEMON, {"--config-file=" + config, "--print-address", "--nofork"});
    if (daemon_.waitForReadyRead(10000)) address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
  }
  ~PrivateBus() {
    daemon_.kill();
    daemon_.waitForFinished();
  }
  const QString& address() const { return address_; }
  void hang() { ::kill(pid_t(daemon_.processId()), SIGSTOP); }

 private:
  QTemporaryDir folder_;
  QProcess daemon_;
  QString address_;
};

// A dbusmock process on the bus that owns the notification service's name: the
// notification daemon template, or a bare object whose Notify does what `notifyCode`
// (Python) says.
class StandInService {
 public:
  StandInService(const QString& busAddress, const QString& notifyCode = {}) : observer_(connect(busAddress)) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress);
    mock_.setProcessEnvironment(environment);
    // Its standard output logs every call; what is checked is asked of it below.
    mock_.setStandardOutputFile(QProcess::nullDevice());
    mock_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const QStringList arguments =
        notifyCode.isEmpty()
            ? QStringList{"-m", "dbusmock", "--template", "notification_daemon"}
            : QStringList{"-m", "dbusmock", NotificationService, NotificationPath, NotificationService};
    endWithTheTest(mock_);
    mock_.start(TARNWICK_PYTHON3, arguments);
    QElapsedTimer waited;
    waited.start();
    while (!observer_.interface()->isServiceRegistered(NotificationService) && waited.elapsed() < 20000)
      QTest::qWait(50);
    if (!notifyCode.isEmpty())
      mock(QStringLiteral("AddMethod"),
           {QString(), QStringLiteral("Notify"), QStringLiteral("susssasa{sv}i"), QStringLiteral("u"), notifyCode});
  }
  ~StandInService() {
    mock_.kill();
    mock_.waitForFinished();
    QDBusConnection::disconnectFromBus(observer_.name());
  }
  bool running() const { return observer_.interface()->isServiceRegistered(NotificationService); }
  void hang() { ::kill(pid_t(mock_.processId()), SIGSTOP); }

  // What the service was called with: each call's method and arguments.
  QList<std::pair<QString, QVariantList>> calls() {
    const QDBusMessage reply = mock(QStringLiteral("GetCalls"), {});
    QList<std::pair<QString, QVariantList>> calls;
    if (reply.type() != QDBusMessage::ReplyMessage) return calls;
    const QDBusArgument log = reply.arguments().constFirst().value<QDBusArgument>();
    log.beginArray();
    while (!log.atEnd()) {
      qulonglong time = 0;
      QString method;
      QVariantList arguments;
      log.beginStructure();
      log >> time >> method;
      log.beginArray();
      while (!log.atEnd()) {
        QDBusVariant argument;
        log >> argument;
        arguments << argument.variant();
      }
      log.endArray();
      log.endStructure();
      calls.push_back({method, arguments});
    }
    log.endArray();
    return calls;
  }

 private:
  static QDBusConnection connect(const QString& busAddress) {
    static int observers = 0;
    return QDBusConnection::connectToBus(busAddress, QStringLiteral("observer-%1").arg(++observers));
  }
  QDBusMessage mock(const QString& method, const QVariantList& arguments) {
    QDBusMessage call = QDBusMessage::createMethodCall(NotificationService, NotificationPath,
                                                       QStringLiteral("org.freedesktop.DBus.Mock"), method);
    call.setArguments(arguments);
    return observer_.call(call);
  }

  QDBusConnection observer_;
  QProcess mock_;
};

alerts::FiredAlert alert(MarketDate date, const std::string& share, const std::string& rule, SharePrice close,
                         const std::string& detail) {
  return {date, share, rule, close, detail};
}

// An evening's alerts: `count` of them on `dates` in turn.
std::vector<alerts::FiredAlert> alertsOn(const QList<MarketDate>& dates, int count) {
  std::vector<alerts::FiredAlert> fired;
  for (int i = 0; i < count; ++i)
    fired.push_back(alert(dates[i % dates.size()], "SH" + std::to_string(i), "SH" + std::to_string(i) + " above 100",
                          makePrice(101, 0), "above 100p"));
  return fired;
}

}  // namespace

class DesktopNotificationTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    qunsetenv("XDG_RUNTIME_DIR");
  }

  // The alerts' notification reaches the service once, with the application's name, icon
  // and desktop entry, the summary, and a body whose markup characters stay text.
  void sendsTheAlertsToTheService() {
    PrivateBus bus;
    QVERIFY2(!bus.address().isEmpty(), "dbus-daemon named no address");
    StandInService service(bus.address());
    QVERIFY(service.running());
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address().toUtf8());

    const MarketDate evening = day(2026, 12, 16);
    std::vector<alerts::FiredAlert> fired{
        alert(evening, "M&G      ", "M&G below 150", makePrice(149, 2), "below 150p"),
        alert(evening, "VOD", "holdings day-move 5%", makePrice(61, 1), "down 5.2% from 64\xBCp"),
    };
    const auto more = alertsOn({evening}, 5);
    fired.insert(fired.end(), more.begin(), more.end());
    const NotificationOutcome outcome = notify::sendDesktopNotification(notify::alertsNotification(fired, evening));
    QCOMPARE(outcome.result, Result::Sent);
    QCOMPARE(outcome.id, 1u);
    QVERIFY(outcome.reason.isEmpty());

    const auto calls = service.calls();
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls[0].first, QStringLiteral("Notify"));
    const QVariantList& arguments = calls[0].second;
    QCOMPARE(arguments.size(), 8);
    QCOMPARE(arguments[0].toString(), QStringLiteral("Tarnwick"));
    QCOMPARE(arguments[1].toUInt(), 0u);
    QCOMPARE(arguments[2].toString(), QStringLiteral("tarnwick"));
    QCOMPARE(arguments[3].toString(), QStringLiteral("7 alerts on Wed 16 Dec 2026"));
    QCOMPARE(arguments[4].toString(), QStringLiteral("16/12/26 M&amp;G 149½p: M&amp;G below 150 (below 150p)\n"
                                                     "16/12/26 VOD 61¼p: holdings day-move 5% (down 5.2% from 64¼p)\n"
                                                     "16/12/26 SH0 101p: SH0 above 100 (above 100p)\n"
                                                     "16/12/26 SH1 101p: SH1 above 100 (above 100p)\n"
                                                     "16/12/26 SH2 101p: SH2 above 100 (above 100p)\n"
                                                     "and 2 more"));
    QCOMPARE(arguments[5].toStringList(), QStringList());
    const QVariantMap hints = qdbus_cast<QVariantMap>(arguments[6].value<QDBusArgument>());
    QCOMPARE(hints, (QVariantMap{{QStringLiteral("desktop-entry"), QStringLiteral("org.orrinbury.Tarnwick")}}));
    QCOMPARE(arguments[7].toInt(), -1);
  }

  // Whatever stands in the way, the call says so and returns within its timeout.
  void notDelivered_data() {
    QTest::addColumn<QString>("setting");
    QTest::addColumn<Result>("result");
    QTest::addColumn<QString>("reasonSays");

    QTest::newRow("a bus address where no bus listens")
        << "no bus" << Result::NoSessionBus << "no session bus at unix:path=/nonexistent/bus: ";
    QTest::newRow("no bus address, a runtime folder without a bus")
        << "no bus variable" << Result::NoSessionBus
        << "no session bus: DBUS_SESSION_BUS_ADDRESS is not set and there is no ";
    QTest::newRow("a bus that hangs") << "hanging bus" << Result::NoSessionBus << "no session bus at unix:path=";
    QTest::newRow("a bus without a notification service")
        << "no service" << Result::NotDelivered << "no notification service (org.freedesktop.Notifications)";
    QTest::newRow("a service that refuses")
        << "refusing service" << Result::NotDelivered
        << "the notification service refused it: too busy (org.freedesktop.Notifications.Error.Refused)";
    QTest::newRow("a service that hangs")
        << "hanging service" << Result::NotDelivered << "the notification service did not answer within 1500 ms";
  }
  void notDelivered() {
    QFETCH(QString, setting);
    QFETCH(Result, result);
    QFETCH(QString, reasonSays);

    PrivateBus bus;
    QVERIFY2(!bus.address().isEmpty(), "dbus-daemon named no address");
    QTemporaryDir runtimeFolder;
    std::unique_ptr<StandInService> service;
    if (setting == "no bus") qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
    if (setting == "no bus variable") qputenv("XDG_RUNTIME_DIR", runtimeFolder.path().toUtf8());
    if (setting == "hanging bus" || setting.endsWith("service"))
      qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address().toUtf8());
    if (setting == "hanging bus") bus.hang();
    if (setting == "refusing service")
      service = std::make_unique<StandInService>(
          bus.address(),
          "raise dbus.exceptions.DBusException('too busy', name='org.freedesktop.Notifications.Error.Refused')");
    if (setting == "hanging service") {
      service = std::make_unique<StandInService>(bus.address());
      service->hang();
    }

    QElapsedTimer took;
    took.start();
    const NotificationOutcome outcome =
        notify::sendDesktopNotification({QStringLiteral("1 alert on Wed 16 Dec 2026"), QStringLiteral("VOD")}, 1500ms);
    QCOMPARE(outcome.result, result);
    QVERIFY2(outcome.reason.startsWith(reasonSays), qPrintable(outcome.reason));
    if (setting.startsWith("hanging")) QVERIFY2(outcome.reason.endsWith("within 1500 ms"), qPrintable(outcome.reason));
    QVERIFY2(took.elapsed() < 2500, qPrintable(QStringLiteral("took %1 ms").arg(took.elapsed())));
  }

  // The summary counts the alerts and names the evening, "up to" it when some alerts are
  // of earlier new days; the body lists the first few and counts the rest.
  void summaryAndBody_data() {
    QTest::addColumn<QList<MarketDate>>("dates");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("summary");
    QTest::addColumn<int>("bodyLines");
    QTest::addColumn<QString>("lastLine");

    const MarketDate monday = day(2026, 12, 14), wednesday = day(2026, 12, 16);
    QTest::newRow("none") << QList{wednesday} << 0 << "No alerts on Wed 16 Dec 2026" << 0 << "";
    QTest::newRow("one") << QList{wednesday} << 1 << "1 alert on Wed 16 Dec 2026" << 1
                         << "16/12/26 SH0 101p: SH0 above 100 (above 100p)";
    QTest::newRow("as many as are listed") << QList{wednesday} << notify::ListedAlerts << "5 alerts on Wed 16 Dec 2026"
                                           << 5 << "16/12/26 SH4 101p: SH4 above 100 (above 100p)";
    QTest::newRow("one more than are listed")
        << QList{wednesday} << notify::ListedAlerts + 1 << "6 alerts on Wed 16 Dec 2026" << 6 << "and 1 more";
    QTest::newRow("of two new days") << QList{monday, wednesday} << 2 << "2 alerts up to Wed 16 Dec 2026" << 2
                                     << "16/12/26 SH1 101p: SH1 above 100 (above 100p)";
  }
  void summaryAndBody() {
    QFETCH(QList<MarketDate>, dates);
    QFETCH(int, count);
    QFETCH(QString, summary);
    QFETCH(int, bodyLines);
    QFETCH(QString, lastLine);

    // The day is named in English whatever the language of the machine.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const notify::DesktopNotification notification = notify::alertsNotification(alertsOn(dates, count), dates.last());
    QLocale::setDefault(QLocale::c());
    QCOMPARE(notification.summary, summary);
    const QStringList lines = notification.body.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), bodyLines);
    QCOMPARE(lines.value(bodyLines - 1), lastLine);
  }
};

QTEST_GUILESS_MAIN(DesktopNotificationTest)
#include "desktop_notification_test.moc"
