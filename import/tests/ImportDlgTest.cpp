/*
 * Tests the import dialog over a grey ramp picture, with a QSettings backed by an INI file in a
 * fresh temporary directory. The tests find child widgets by object name, drive them, and compare
 * the dialog's options, size labels and preview with an ImportSession built on the same source.
 * They also check that options are stored on OK and not on Cancel, that damaged stored values are
 * brought into range, that caller-supplied options win, and that the frames choice appears only
 * for several frames. Modal exec() calls are ended by zero-delay timers, which fire once the
 * dialog's event loop runs.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QSettings>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>

#include "ImportDlg.h"
#include "ImportSession.h"

namespace pictoma {
namespace {

// A horizontal grey ramp with a transparent left quarter.
std::shared_ptr<RasterSource> Ramp(int w, int h) {
    RgbaImage img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = img.Row(y) + 4 * x;
            // Grey runs from 0 at x = 0 to 255 at x = w - 1; for w = 400, x = 399 gives 399 * 255
            // / 399 = 255. The max guards against dividing by zero when w is 1.
            p[0] = p[1] = p[2] = std::uint8_t(x * 255 / std::max(1, w - 1));
            // Alpha is 0 for x below w / 4, for example the first 100 columns of 400.
            p[3] = x < w / 4 ? 0 : 255;
        }
    return std::make_shared<RasterSource>(std::move(img));
}

class ImportDlgTest : public ::testing::Test {
protected:
    QTemporaryDir m_dir;
    // m_dir is declared first, so it exists before its path is used here. Each test starts with an
    // empty store.
    QSettings m_settings{m_dir.filePath("settings.ini"), QSettings::IniFormat};

    template <class W>
    static W* Find(const CImportDlg& dlg, const char* name) {
        W* w = dlg.findChild<W*>(QLatin1String(name));
        // EXPECT rather than ASSERT, because gtest's ASSERT cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(w) << name;
        return w;
    }
    static QString Text(const CImportDlg& dlg, const char* label) {
        return Find<QLabel>(dlg, label)->text();
    }
};

TEST_F(ImportDlgTest, DefaultsFollowThePictureSize) {
    CImportDlg large(Ramp(400, 300), m_settings);
    EXPECT_EQ(large.Options(), (ImportOptions{SizeMode::Fit}));
    EXPECT_EQ(Text(large, "originalSize"), QStringLiteral("400 \u00D7 300"));
    // Fit scales 300 rows to 64: 400 * 64 / 300 = 85.3, shown as 85.
    EXPECT_EQ(Text(large, "resultSize"), QStringLiteral("85 \u00D7 64"));
    EXPECT_EQ(Text(large, "thresholdValue"), QStringLiteral("125"));
    EXPECT_FALSE(Find<QSpinBox>(large, "customWidth")->isEnabled());

    // A 100 x 64 picture defaults to Original instead of Fit.
    CImportDlg small(Ramp(100, 64), m_settings);
    EXPECT_EQ(small.Options().size, SizeMode::Original);
    EXPECT_EQ(Text(small, "resultSize"), QStringLiteral("100 \u00D7 64"));
}

TEST_F(ImportDlgTest, PreviewFollowsEveryControl) {
    auto source = Ramp(400, 300);
    CImportDlg dlg(source, m_settings);
    auto check = [&](const char* what) {
        const ImportOptions o = dlg.Options();
        // A fresh session on the same source gives an independent result to compare the dialog's
        // preview and size label against.
        ImportSession session(source);
        EXPECT_EQ(dlg.PreviewPicture(), session.Preview(o)) << what;
        EXPECT_EQ(Text(dlg, "resultSize"), QStringLiteral("%1 \u00D7 %2")
                                               .arg(session.ResultSize(o).width)
                                               .arg(session.ResultSize(o).height))
            << what;
    };
    check("start");
    const Picture before = dlg.PreviewPicture();
    Find<QSlider>(dlg, "threshold")->setValue(200);
    EXPECT_EQ(dlg.Options().threshold, 200);
    EXPECT_EQ(Text(dlg, "thresholdValue"), QStringLiteral("200"));
    EXPECT_NE(dlg.PreviewPicture(), before);
    check("threshold");
    Find<QComboBox>(dlg, "dither")->setCurrentIndex(1);
    check("dither");
    Find<QCheckBox>(dlg, "invert")->setChecked(true);
    check("invert");
    Find<QComboBox>(dlg, "background")->setCurrentIndex(1);
    check("background");
    auto* mode = Find<QComboBox>(dlg, "sizeMode");
    mode->setCurrentIndex(mode->findData(int(SizeMode::Custom)));
    EXPECT_TRUE(Find<QSpinBox>(dlg, "customWidth")->isEnabled());
    Find<QSpinBox>(dlg, "customWidth")->setValue(40);
    Find<QSpinBox>(dlg, "customHeight")->setValue(30);
    EXPECT_EQ(Text(dlg, "resultSize"), QStringLiteral("40 \u00D7 30"));
    check("custom size");
    mode->setCurrentIndex(mode->findData(int(SizeMode::Original)));
    EXPECT_EQ(dlg.PreviewPicture().width, SCREEN_WIDTH);  // the screen's part of 400 x 300
    check("original size");
}

TEST_F(ImportDlgTest, OkReturnsOptionsAndPictureAndRemembersThem) {
    auto source = Ramp(400, 300);
    ImportOptions chosen;
    {
        CImportDlg dlg(source, m_settings);
        Find<QSlider>(dlg, "threshold")->setValue(90);
        Find<QComboBox>(dlg, "dither")->setCurrentIndex(3);
        Find<QCheckBox>(dlg, "invert")->setChecked(true);
        chosen = dlg.Options();
        // The zero-delay timer fires inside exec's event loop and accepts, so the modal call
        // returns without any user input.
        QTimer::singleShot(0, &dlg, &CImportDlg::accept);
        ASSERT_EQ(dlg.exec(), QDialog::Accepted);
        ASSERT_TRUE(dlg.Result());
        EXPECT_EQ(*dlg.Result(), chosen);
        // The session the preview prepared gives the picture those options make.
        const Picture picture = dlg.Session()->Convert(chosen);
        EXPECT_EQ(picture, ImportPicture(*source, chosen));
        // The size mode was left at its default, so this is the Fit width, 85.
        EXPECT_EQ(picture.width, 85);
    }
    // The next dialog starts from them, its size mode by its own picture's size.
    EXPECT_EQ(CImportDlg(Ramp(400, 300), m_settings).Options(), chosen);
    ImportOptions small = chosen;
    small.size = SizeMode::Original;
    // The 50 x 20 picture takes Original, while the rest of the remembered options carry over.
    EXPECT_EQ(CImportDlg(Ramp(50, 20), m_settings).Options(), small);
}

TEST_F(ImportDlgTest, AllFramesIsOfferedOnlyForSeveralFrames) {
    CImportDlg still(Ramp(40, 30), m_settings);
    still.OfferFrames(1);
    // With one frame the choice is hidden and AllFrames stays false.
    EXPECT_TRUE(Find<QWidget>(still, "frames")->isHidden());
    EXPECT_FALSE(still.AllFrames());

    CImportDlg animated(Ramp(40, 30), m_settings);
    animated.OfferFrames(12);
    EXPECT_FALSE(Find<QWidget>(animated, "frames")->isHidden());
    auto* all = Find<QRadioButton>(animated, "allFrames");
    // The text carries the count and an ampersand mnemonic.
    EXPECT_EQ(all->text(), QStringLiteral("A&ll 12 frames"));
    EXPECT_TRUE(Find<QRadioButton>(animated, "firstFrame")->isChecked());
    EXPECT_FALSE(animated.AllFrames());
    all->setChecked(true);
    EXPECT_TRUE(animated.AllFrames());

    auto session = std::make_shared<ImportSession>(Ramp(40, 30));
    // The test holds no pointer to the dialog RunWithFrames creates, so the timer searches the
    // top-level widgets for it.
    QTimer::singleShot(0, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* dlg = qobject_cast<CImportDlg*>(w)) {
                dlg->findChild<QRadioButton*>(QStringLiteral("allFrames"))->setChecked(true);
                dlg->accept();
            }
    });
    const auto choice = CImportDlg::RunWithFrames(session, m_settings, std::nullopt, 3);
    ASSERT_TRUE(choice);
    EXPECT_TRUE(choice->allFrames);
    // Nothing is stored in this test's settings, so the default threshold is used.
    EXPECT_EQ(choice->options.threshold, DEFAULT_THRESHOLD);
}

TEST_F(ImportDlgTest, StretchAndCustomAreRemembered) {
    CImportDlg::Remember(m_settings, {SizeMode::Custom, {40, 30}, 125});
    // Custom stays Custom even for a 10 x 10 picture, and the custom size is kept.
    EXPECT_EQ(CImportDlg::Remembered(m_settings, {10, 10}).size, SizeMode::Custom);
    EXPECT_EQ(CImportDlg::Remembered(m_settings, {10, 10}).custom, (Size{40, 30}));
    CImportDlg::Remember(m_settings, {SizeMode::Original});
    // A remembered Original still yields Fit for a 1000-wide picture, so this mode is chosen again
    // by size.
    EXPECT_EQ(CImportDlg::Remembered(m_settings, {1000, 10}).size, SizeMode::Fit);
    // Values from a damaged store are brought back into range.
    m_settings.setValue("Import/threshold", 999);
    m_settings.setValue("Import/dither", "sideways");
    // 999 is clamped to 255, and an unknown dither name falls back to None.
    EXPECT_EQ(CImportDlg::Remembered(m_settings, {1, 1}).threshold, 255);
    EXPECT_EQ(CImportDlg::Remembered(m_settings, {1, 1}).dither, Dither::None);
}

TEST_F(ImportDlgTest, CancelReturnsNothingAndForgetsTheChanges) {
    {
        CImportDlg dlg(Ramp(400, 300), m_settings);
        Find<QSlider>(dlg, "threshold")->setValue(10);
        QTimer::singleShot(0, &dlg, &CImportDlg::reject);
        EXPECT_EQ(dlg.exec(), QDialog::Rejected);
        EXPECT_FALSE(dlg.Result());
    }
    // A rejected dialog writes nothing, so the next dialog starts from the default threshold and
    // the store has no keys.
    EXPECT_EQ(CImportDlg(Ramp(400, 300), m_settings).Options().threshold, DEFAULT_THRESHOLD);
    EXPECT_TRUE(m_settings.allKeys().isEmpty());
}

TEST_F(ImportDlgTest, StartsFromTheCallersOptions) {
    const ImportOptions current{SizeMode::Stretch, {1, 1}, 140,
                                Dither::Atkinson,  true,   Background::Black};
    CImportDlg dlg(Ramp(400, 300), m_settings, current);
    EXPECT_EQ(dlg.Options(), current);
    // Options passed by the caller are used as given, and Stretch gives 128 × 64 whatever the
    // picture's 400 × 300 shape.
    EXPECT_EQ(Text(dlg, "resultSize"), QStringLiteral("128 \u00D7 64"));
}

}  // namespace
}  // namespace pictoma
