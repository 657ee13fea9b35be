#include "content.h"

#include <QFile>
#include <QSaveFile>

#include <array>

#include "InfoKeys.h"
#include "Paths.h"
#include "ProfileFile.h"
#include "TextCodec.h"
#include "TickerUnit.h"
#include "log.h"

namespace content {

QString infoFilePath() {
    return GetWindowsDir() + QStringLiteral("info.txt");
}

QString seedFilePath() {
    return programFolder() + QStringLiteral("/info.txt");
}

void moveSeed(const QString& seed, const QString& target) {
    if (!QFile::exists(seed) || sameFile(seed, target))
        return;
    QFile source(seed);
    if (!source.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = source.readAll();
    if (source.error() != QFileDevice::NoError)
        return;
    source.close();
    // Replaced as a whole, so that a crash leaves either the old file or the seed's copy.
    QSaveFile copy(target);
    if (!copy.open(QIODevice::WriteOnly) || copy.write(bytes) != bytes.size() || !copy.commit())
        return; // the seed stays for the next refresh
    QFile::remove(seed);
}

} // namespace content

namespace {

// The labels that show Content1 to Content25, in key order.
const std::array<TLabel * TTickerForm::*, quarvel::info::kContentCount> kContentLabels = {
    &TTickerForm::content1,  &TTickerForm::content2,  &TTickerForm::Content3,
    &TTickerForm::Content4,  &TTickerForm::Content5,  &TTickerForm::Content6,
    &TTickerForm::Content7,  &TTickerForm::Content8,  &TTickerForm::Content9,
    &TTickerForm::Content10, &TTickerForm::Content11, &TTickerForm::Content12,
    &TTickerForm::Content13, &TTickerForm::Content14, &TTickerForm::Content15,
    &TTickerForm::Content16, &TTickerForm::Content17, &TTickerForm::Content18,
    &TTickerForm::Content19, &TTickerForm::Content20, &TTickerForm::Content21,
    &TTickerForm::Content22, &TTickerForm::Content23, &TTickerForm::Content24,
    &TTickerForm::Content25};

// The labels that show Price1 to Price10.
const std::array<TLabel * TTickerForm::*, quarvel::info::kPriceCount> kPriceLabels = {
    &TTickerForm::yoPrice1, &TTickerForm::yoPrice2, &TTickerForm::yoPrice3, &TTickerForm::yoPrice4,
    &TTickerForm::yoPrice5, &TTickerForm::yoPrice6, &TTickerForm::yoPrice7, &TTickerForm::yoPrice8,
    &TTickerForm::yoPrice9, &TTickerForm::yoPrice10};

// The targets of Link1, Link2, Link3, Link5 ... Link8.
const std::array<QString TTickerForm::*, quarvel::info::kLinkKeys.size()> kLinkTargets = {
    &TTickerForm::FLink1, &TTickerForm::FLink2, &TTickerForm::FLink3, &TTickerForm::FLink5,
    &TTickerForm::FLink6, &TTickerForm::FLink7, &TTickerForm::FLink8};

} // namespace

void TTickerForm::DisplayInfo() {
    quarvel::ProfileFile info(content::infoFilePath());
    if (DisplayDocument(info))
        content::moveSeed(content::seedFilePath(), content::infoFilePath());
}

bool TTickerForm::DisplayDocument(quarvel::ProfileFile& info) {
    using namespace quarvel::info;
    if (!info.sectionExists(kSection))
        return false; // no document: everything stays as it is
    auto read = [&info](const QByteArray& key) {
        const QByteArray value = info.readString(kSection, key, {});
        return quarvel::decodeInfoText(value, info.wasCut(kSection, key));
    };

    AddLogLine(QStringLiteral(" : displaying new info"));

    LMDScrollText1->replaceLines(read(kScrollingInfo));
    LMDScrollText1->setScroll(true);
    for (int i = 0; i < kContentCount; ++i)
        (this->*kContentLabels[i])->setCaption(read(contentKey(i + 1)));
    for (int i = 0; i < kPriceCount; ++i)
        (this->*kPriceLabels[i])->setCaption(read(priceKey(i + 1)));
    for (std::size_t i = 0; i < kLinkKeys.size(); ++i)
        this->*kLinkTargets[i] = read(kLinkKeys[i]);
    return true;
}

TLabel* TTickerForm::contentLabel(int number) const {
    return number >= 1 && number <= quarvel::info::kContentCount ? this->*kContentLabels[number - 1]
                                                                 : nullptr;
}

TLabel* TTickerForm::priceLabel(int number) const {
    return number >= 1 && number <= quarvel::info::kPriceCount ? this->*kPriceLabels[number - 1]
                                                               : nullptr;
}
