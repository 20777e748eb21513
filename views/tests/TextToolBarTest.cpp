// The Text tool bar: the font it shows, one announcement per change, and the remembered font.

#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontInfo>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "TextToolBar.h"

namespace pictoma {
namespace {

TEST(TextFontSettings, RoundTripAndDefaults) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("text.ini"));
    {
        // Each inner scope ends its QSettings before the next one opens the same file, so the
        // destructor writes the values to disk and `reopened` reads them back from the file.
        QSettings empty(path, QSettings::IniFormat);
        // A file with no keys gives the whole default font.
        EXPECT_EQ(RememberedTextFont(empty), DefaultTextFont());
    }
    const TextFont chosen{QStringLiteral("WenQuanYi Micro Hei"), 23, true};
    {
        QSettings settings(path, QSettings::IniFormat);
        RememberTextFont(settings, chosen);
    }
    QSettings reopened(path, QSettings::IniFormat);
    EXPECT_EQ(RememberedTextFont(reopened), chosen);

    // A value that cannot be used falls back to the default for that value alone.
    const struct {
        const char* family;
        const char* size;
        TextFont expected;
    } bad[] = {
        {"", "23", TextFont{DefaultTextFont().family, 23, true}},
        {"Serif", "big", TextFont{QStringLiteral("Serif"), kPixelFontSize, true}},
        {"Serif", "2.5", TextFont{QStringLiteral("Serif"), kPixelFontSize, true}},
        {"Serif", "3", TextFont{QStringLiteral("Serif"), kPixelFontSize, true}},
        {"Serif", "129", TextFont{QStringLiteral("Serif"), kPixelFontSize, true}},
    };
    // Each row overwrites both keys in `reopened` and leaves bold as `chosen` stored it, which is
    // why true is expected in every row. An empty family, or a size of "big", "2.5", 3 or 129, is
    // each replaced by its own default, while the other value is kept.
    for (const auto& c : bad) {
        // Labels any failure with the row's family and size.
        SCOPED_TRACE(std::string(c.family) + " / " + c.size);
        reopened.setValue(QString::fromUtf8(kTextFamilySetting), QString::fromUtf8(c.family));
        reopened.setValue(QString::fromUtf8(kTextSizeSetting), QString::fromUtf8(c.size));
        EXPECT_EQ(RememberedTextFont(reopened), c.expected);
    }
}

TEST(TextToolBar, ShowsTheFontAndAnnouncesEachChangeOnce) {
    CTextToolBar bar(DefaultTextFont());
    EXPECT_EQ(bar.Font(), DefaultTextFont());
    QSignalSpy spy(&bar, &CTextToolBar::FontChanged);

    bar.SizeBox()->setValue(24);
    bar.BoldBox()->setChecked(true);
    // Each control edit gives one signal. The second one already carries size 24 together with
    // bold, so every announcement holds the whole font.
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy.at(1).at(0).value<TextFont>(), (TextFont{DefaultTextFont().family, 24, true}));

    const QString other = QFontInfo(QFontDatabase::systemFont(QFontDatabase::GeneralFont)).family();
    bar.FamilyBox()->setCurrentFont(QFont(other));
    ASSERT_EQ(spy.count(), 3);
    // Compared as std::string so that gtest prints both names if they differ.
    EXPECT_EQ(bar.Font().family.toStdString(), other.toStdString());

    // SetFont changes all three controls and announces the result once; the same font again,
    // nothing.
    bar.SetFont(DefaultTextFont());
    // All three controls change here, yet only one signal is counted.
    EXPECT_EQ(spy.count(), 4);
    EXPECT_EQ(bar.Font(), DefaultTextFont());
    bar.SetFont(DefaultTextFont());
    EXPECT_EQ(spy.count(), 4);

    // An out-of-range size is clamped to kMaxTextPixels rather than rejected.
    bar.SetFont(TextFont{DefaultTextFont().family, 9999, false});
    EXPECT_EQ(bar.Font().pixelSize, kMaxTextPixels);
}

}  // namespace
}  // namespace pictoma
