// The Debian package on the machine itself (root only, as CI runs): installed with apt, the installed
// /usr/bin/sorvane dictates once in the headless session, the package is installed again over itself and
// removed, and nothing of it stays in the system folders while the user's data stays as it was. The
// machine's package database is shared by every work tree, so the whole test holds a lock.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

struct Result {
    int status;
    QString output;
};

Result run(const QString& program, const QStringList& arguments, int timeoutMs = 600000) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DEBIAN_FRONTEND", "noninteractive");
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return {-1, "timed out: " + QString::fromUtf8(process.readAll())};
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAll())};
}

Result apt(const QStringList& arguments) {
    return run("apt-get",
               QStringList{"-y", "-q", "--no-install-recommends", "-o", "DPkg::Lock::Timeout=600"} +
                   arguments);
}

bool installed() {
    const Result r = run("dpkg-query", {"-W", "-f=${db:Status-Status}", "sorvane"});
    return r.status == 0 && r.output.trimmed() == "installed";
}

// Every file and link the package holds, as absolute paths (its folders are shared with others).
QStringList packedPaths(const QString& deb) {
    QProcess tar;
    tar.start("sh", {"-c", "dpkg-deb --fsys-tarfile \"$0\" | tar -t", deb});
    tar.waitForFinished();
    QStringList paths;
    for (const QString& line :
         QString::fromUtf8(tar.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)) {
        if (line.endsWith('/')) continue;
        paths << line.mid(1); // "./usr/bin/sorvane"
    }
    return paths;
}

QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void write(const QString& path, const QByteArray& data) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
}

// One dictation by the autopilot through the installed program; its log, or why it failed.
testing::AssertionResult dictates(const QString& name) {
    QProcess app;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("SORVANE_STATUS_FILE",
               qEnvironmentVariable("SORVANE_SESSION_TMP") + "/" + name + ".status.json");
    env.insert("SORVANE_AUTOPILOT", "1");
    env.insert("SORVANE_AUTOPILOT_SAY_DEVICE", qEnvironmentVariable("SORVANE_SESSION_MIC_FEED"));
    app.setProcessEnvironment(env);
    app.start("/usr/bin/sorvane", {});
    if (!app.waitForFinished(180000)) {
        app.kill();
        app.waitForFinished();
        return testing::AssertionFailure()
               << "the autopilot did not finish: " << app.readAllStandardError().toStdString();
    }
    const QString log = QString::fromUtf8(app.readAllStandardError());
    if (app.exitCode() != 0 || !log.contains("[autopilot] PASS"))
        return testing::AssertionFailure() << "exit " << app.exitCode() << ": " << log.toStdString();
    return testing::AssertionSuccess();
}

} // namespace

TEST(Package, InstallsRunsUpgradesOverItselfAndRemovesCleanlyLeavingTheUsersData) {
    if (geteuid() != 0) GTEST_SKIP() << "installing a package takes root (CI runs as root)";
    const QString deb = SORVANE_PACKAGE;
    ASSERT_TRUE(QFile::exists(deb)) << deb.toStdString();

    const int lock = ::open("/tmp/sorvane-package-test.lock", O_CREAT | O_RDWR | O_CLOEXEC, 0666);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(::flock(lock, LOCK_EX), 0);
    if (installed()) {
        ::close(lock);
        GTEST_SKIP()
            << "a sorvane package is already installed on this machine; it is not this test's to remove";
    }

    // The user's data from before the package came.
    const QString data = qEnvironmentVariable("XDG_DATA_HOME") + "/Sorvane";
    const QString rules = data + "/rules.json";
    const QByteArray rulesBefore = R"({
  "dictionary" : [
    {
      "id" : "E621E1F8-C36C-495A-93FC-0C247A3E6E5F",
      "soundsLike" : [
        "cooper netties"
      ],
      "word" : "Kubernetes"
    }
  ],
  "snippets" : [

  ]
})";
    write(rules, rulesBefore);

    // A failure half way leaves no package of ours on the machine.
    struct Removal {
        ~Removal() {
            if (installed()) apt({"remove", "sorvane"});
        }
    } removal;
    const Result install = apt({"install", deb});
    ASSERT_EQ(install.status, 0) << install.output.toStdString();
    EXPECT_TRUE(installed());
    EXPECT_TRUE(QFileInfo("/usr/bin/sorvane").isExecutable());
    const Result version = run("/usr/bin/sorvane", {"--version"});
    EXPECT_TRUE(version.output.startsWith("sorvane " SORVANE_VERSION " ")) << version.output.toStdString();

    EXPECT_TRUE(dictates("installed"));
    const QByteArray history = contents(data + "/history.json");
    EXPECT_FALSE(history.isEmpty()) << "the dictation is in the user's history";

    // Installed again over itself: the installed program still dictates, the data is untouched.
    const Result again = apt({"install", "--reinstall", deb});
    ASSERT_EQ(again.status, 0) << again.output.toStdString();
    EXPECT_EQ(QJsonDocument::fromJson(contents(rules)), QJsonDocument::fromJson(rulesBefore));
    EXPECT_EQ(contents(data + "/history.json"), history);
    EXPECT_TRUE(dictates("reinstalled"));
    const QByteArray historyAfter = contents(data + "/history.json");
    const QString preferences = qEnvironmentVariable("XDG_CONFIG_HOME") + "/quellix/sorvane.conf";
    const QByteArray preferencesAfter = contents(preferences);
    EXPECT_FALSE(preferencesAfter.isEmpty());

    const QStringList paths = packedPaths(deb);
    ASSERT_TRUE(paths.contains("/usr/bin/sorvane")) << paths.join(' ').toStdString();
    const Result remove = apt({"remove", "sorvane"});
    ASSERT_EQ(remove.status, 0) << remove.output.toStdString();
    EXPECT_FALSE(installed());
    for (const QString& path : paths)
        EXPECT_FALSE(QFileInfo(path).exists() || QFileInfo(path).isSymLink())
            << path.toStdString() << " is left";
    EXPECT_FALSE(QFileInfo::exists("/usr/lib/sorvane")) << "the version folder is left";
    EXPECT_FALSE(QFileInfo::exists("/usr/share/doc/sorvane"));

    EXPECT_EQ(QJsonDocument::fromJson(contents(rules)), QJsonDocument::fromJson(rulesBefore))
        << "the user's rules stay";
    EXPECT_EQ(contents(data + "/history.json"), historyAfter) << "the user's history stays";
    EXPECT_EQ(contents(preferences), preferencesAfter) << "the user's preferences stay";
    ::close(lock);
}
