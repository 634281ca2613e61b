// Opening a company of 100,000 items as a user meets it: the program asks
// for the user ID and password in its log-on dialog; the time runs from
// the user's Enter there to the main window shown and painted with the
// company open. Each repetition opens a fresh, fsynced copy in a new main
// window, the first one of the run untimed; the cold variant drops the
// copy from the page cache first. Beside it, the Argon2id check of the
// password alone, which the log-on spends by design (it is what protects
// the password) and which no faster opening can save. Min and median over
// the repetitions.

#include "app/main_window.h"
#include "app/password_form.h"
#include "bench/bench_main.h"
#include "bench/bench_program.h"
#include "bench/bench_support.h"
#include "bench/company_generator.h"
#include "data/tdm.h"
#include "data/users.h"
#include "platform/db/connection.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

namespace {

const QString kUser = QStringLiteral("ADMIN");
const QString kPassword = QStringLiteral("Secret1");

QString generatedFile() {
    static const QString path = [] {
        bench::CompanySize s;
        s.items = bench::environmentInt("BENCH_OPEN_ITEMS", 100000);
        s.contacts = bench::environmentInt("BENCH_OPEN_CONTACTS", 20);
        return bench::companyFile(bench::dataFolder(), s);
    }();
    return path;
}

// The password as the program stores it, made once.
const QString& storedPassword() {
    static const QString stored = StoredPassword(kPassword);
    return stored;
}

// A fresh copy of the company with one user who has logged on before.
QString companyWithUser() {
    const QString file = bench::freshCopy(generatedFile(), QStringLiteral("open.zqv"));
    db::Connection c;
    c.open(file);
    c.exec(QStringLiteral("INSERT INTO Users (UserName, UserID, Password, Administrator, "
                          "FirstTime, Enabled) VALUES ('Bench', ?, ?, 1, 0, 1)"),
           {kUser, storedPassword()});
    return file;
}

// Types the user ID and password into the log-on dialog once it is up and
// presses Enter; `enter` gets the time of the Enter.
class LogOnTyping {
  public:
    explicit LogOnTyping(double* enter) : enter_(enter) {
        QObject::connect(&poll_, &QTimer::timeout, [this] { typeWhenAsked(); });
        poll_.start(1);
    }

  private:
    void typeWhenAsked() {
        auto* dialog = qobject_cast<TfrmPassword*>(QApplication::activeModalWidget());
        if (dialog == nullptr || !dialog->isVisible()) {
            return;
        }
        poll_.stop();
        QTest::keyClicks(dialog->edtUserID, kUser);
        QTest::keyClick(dialog->edtUserID, Qt::Key_Tab);
        QTest::keyClicks(dialog->edtPassword, kPassword);
        *enter_ = bench::now();
        QTest::keyClick(dialog->edtPassword, Qt::Key_Return);
    }

    QTimer poll_;
    double* enter_;
};

void openRun(benchmark::State& state, bool cold) {
    const int repetitions = bench::repetitions(cold ? 5 : 10);
    bench::Samples samples, argon;
    int items = 0;
    for (auto _ : state) {
        for (int r = 0; r < repetitions + 1; ++r) {
            const QString file = companyWithUser();
            if (cold) {
                bench::dropFromPageCache(file);
            }
            bench::Program program(bench::Program::LogOn::Asked);
            double enter = 0;
            bool opened = false;
            {
                const LogOnTyping user(&enter);
                opened = program.frm->OpenCompanyFile(file);
            }
            if (!opened || enter == 0) {
                state.SkipWithError("the company did not open");
                return;
            }
            program.frm->showMaximized();
            program.frm->repaint();
            const double ms = bench::now() - enter;
            // The first opening of the run warms the program itself.
            if (r > 0) {
                samples.add(ms);
                const double start = bench::now();
                benchmark::DoNotOptimize(PasswordMatches(storedPassword(), kPassword));
                argon.add(bench::now() - start);
            }
            items = dm().tblItem.recordCount();
        }
        state.SetIterationTime(samples.median() / 1000);
    }
    state.counters["items"] = items;
    bench::report(state, "open", samples);
    bench::report(state, "argon2id", argon);
}

void BM_OpenCompany(benchmark::State& state) {
    openRun(state, false);
}

void BM_OpenCompanyCold(benchmark::State& state) {
    openRun(state, true);
}

BENCHMARK(BM_OpenCompany)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_OpenCompanyCold)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
    return bench::runBenchmarks<QApplication>(argc, argv);
}
