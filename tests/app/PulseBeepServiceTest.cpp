// The tone the beep service of the running program plays.

#include "app/PulseBeepService.h"

#include <QtTest>

#include <algorithm>
#include <cstdlib>

using namespace ruvo;

// Checks the samples of the beep tone without playing them: a 700 Hz tone of 200 ms has to have
// the right length, begin at zero, end near it, and show the expected peak and frequency.
// Frequencies of 0 and 30000 Hz and a length of 0 ms give no samples, and an overlong request is
// cut to kMaxMs.
class PulseBeepServiceTest : public QObject {
    Q_OBJECT

private slots:
    void toneIsASineWithoutClicks() {
        const auto samples = PulseBeepService::ToneSamples(700, 200);
        QCOMPARE(samples.size(), size_t(PulseBeepService::kSampleRate / 5));
        QCOMPARE(samples.front(), std::int16_t(0));
        QVERIFY(std::abs(samples.back()) < 200);
        const auto peak = *std::max_element(samples.begin(), samples.end());
        QVERIFY(peak > 9000 && peak < 10000);
        // 700 Hz over 0.2 s: 140 periods, so 280 sign changes (give or take one).
        int crossings = 0;
        for (size_t i = 1; i < samples.size(); ++i) {
            // Zero counts as not negative, so a sample at zero adds no extra crossing.
            crossings += (samples[i - 1] < 0) != (samples[i] < 0) ? 1 : 0;
        }
        QVERIFY2(std::abs(crossings - 280) <= 2, qPrintable(QString::number(crossings)));
        QVERIFY(PulseBeepService::ToneSamples(0, 200).empty());
        QVERIFY(PulseBeepService::ToneSamples(30000, 200).empty());
        QVERIFY(PulseBeepService::ToneSamples(700, 0).empty());
        QCOMPARE(PulseBeepService::ToneSamples(700, 60000).size(),
                 size_t(PulseBeepService::kSampleRate) * PulseBeepService::kMaxMs / 1000);
    }
};

QTEST_MAIN(PulseBeepServiceTest)
#include "PulseBeepServiceTest.moc"
