// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Names: the window's components, its handlers and its state fields keep the names of the
// window definition (Image1, content1, Content14Click, FOffline ...), so that each can be
// found from the ticker's documentation in one search; all else is named for what it is.

#include <QPoint>
#include <QSet>
#include <QString>
#include <QUrl>

#include <array>
#include <exception>
#include <functional>
#include <memory>

#include "application/Application.h"
#include "controls/ControlSurface.h"
#include "controls/Image.h"
#include "controls/Label.h"
#include "controls/ScrollText.h"
#include "desktop/DesktopOpener.h"
#include "geometry/ViewGeometry.h"
#include "info/InfoKeys.h"
#include "net/Connectivity.h"
#include "net/InfoUrl.h"

class QMenu;
class QAction;
class QScreen;
class QTimer;

namespace quarvel {
namespace http {
class HttpClient;
}
namespace content {
struct InfoDocument;
}
class InfoCheck;
class StripKeyboard;
class StripPlacement;

// What the ticker window takes from outside, handed to it when it is made. By default the
// program's own: the built-in address, the platform's connectivity test and desktop
// opener, and timers that run from the window's creation.
struct TickerDependencies {
    QUrl infoUrl = QUrl(QString::fromUtf8(builtInInfoUrl()));
    // Whether the route a check would take is there, and why; asked every second.
    std::function<quarvel::Reach(const QUrl& infoUrl)> isConnected =
        [watch = std::make_shared<quarvel::ConnectivityWatch>()](const QUrl& infoUrl) {
            return watch->now(infoUrl);
        };
    std::function<void(const QString& target)> openTarget = quarvel::openWithDesktop;
    bool startTimers = true;
    // Whether the window's first picture goes out before what it does not need: the labels
    // the minimum view does not show measure their text after it (until then their boxes
    // are those of the window definition), and the autostart entry is renewed after it.
    bool firstPictureFirst = false;
};

} // namespace quarvel

// The ticker window: a borderless stay-on-top strip, 216 pixels wide, standing at the
// right edge of the screen on the bottom of the work area. All of its visible content is
// drawn by light controls in creation order (the surface it derives from); it has no
// child windows. It keeps the window definition, the handlers, the operations and the
// timers; where it stands is StripPlacement's, the keyboard StripKeyboard's, and the work of
// its checks for new info InfoCheck's, which it owns and drives. Its components are public,
// by their names in the window definition; its state is its own.
class TTickerForm : public quarvel::ControlSurface {
    Q_OBJECT
public:
    explicit TTickerForm(quarvel::TickerDependencies dependencies = {}, QWidget* parent = nullptr);
    ~TTickerForm() override;

    // --- components, in creation order --------------------------------------------------
    TImage* Image1 = nullptr; // the title strip's background
    TImage* Image2 = nullptr; // the body's background: logo and mosaic
    TLabel* Label1 = nullptr; // the heading "Exchange Rates"
    TImage* Image3 = nullptr; // flag of the first exchange-rate line
    TImage* Image4 = nullptr; // flag of the second exchange-rate line
    TLabel* yoCDNtoUSD = nullptr;
    TLabel* yoUSDtoCDN = nullptr;
    TLabel* Content4 = nullptr;
    TLabel* Content7 = nullptr;
    TLabel* Content5 = nullptr;
    TLabel* Content6 = nullptr;
    TLabel* Content8 = nullptr;
    TLabel* Content9 = nullptr;
    TLabel* Content10 = nullptr;
    TLabel* yoPrice1 = nullptr;
    TLabel* yoPrice2 = nullptr;
    TLabel* yoPrice3 = nullptr;
    TLabel* yoPrice4 = nullptr;
    TLabel* yoPrice5 = nullptr;
    TLabel* yoPrice6 = nullptr;
    TLabel* yoPrice7 = nullptr;
    TLabel* content2 = nullptr; // the first heading of the body (the key Content2)
    TLabel* Content3 = nullptr;
    TLabel* Content11 = nullptr;
    TLabel* Content12 = nullptr;
    TLabel* Content13 = nullptr;
    TLabel* Content14 = nullptr; // link to FLink1
    TLabel* Content15 = nullptr; // link to FLink2
    TLabel* Content16 = nullptr; // link to FLink3
    TLabel* Content17 = nullptr;
    TLabel* Content18 = nullptr;
    TLabel* Content21 = nullptr;
    TLabel* Content22 = nullptr; // link to FLink5
    TLabel* Label14 = nullptr;   // the heading "Links"
    TLabel* content1 = nullptr;  // the headline in the title strip (the key Content1)
    TImage* Image5 = nullptr;    // the menu button
    TLabel* Content23 = nullptr; // link to FLink6
    TLabel* Content24 = nullptr; // link to FLink7
    TLabel* Content25 = nullptr; // link to FLink8
    TLabel* yoPrice8 = nullptr;
    TLabel* yoPrice9 = nullptr;
    TLabel* yoPrice10 = nullptr;
    TLabel* Content19 = nullptr;
    TLabel* Content20 = nullptr;
    quarvel::ScrollText* LMDScrollText1 = nullptr; // the scrolling line

    // --- non-visual components ------------------------------------------------------------
    QMenu* PopupMenu1 = nullptr; // the menu of the menu button
    QAction* FullView1 = nullptr;
    QAction* Checkfornewinfo1 = nullptr;
    QAction* N1 = nullptr; // the separator
    QAction* Settings = nullptr;
    QAction* f1 = nullptr; // "Show log"
    QAction* MIExit = nullptr;
    QTimer* OffLineTimer = nullptr;
    QTimer* DownloadingTimer = nullptr;
    QTimer* FirstTimeTimer = nullptr;
    quarvel::http::HttpClient* HttpCli1 = nullptr; // the client of the checks (InfoCheck's)
    std::unique_ptr<TApplicationEvents> ApplicationEvents1;

    // The labels that show Content1 ... Content25 and Price1 ... Price10.
    TLabel* contentLabel(int number) const;
    TLabel* priceLabel(int number) const;
    // The target FLink1 ... FLink8 (the key Link1 ... Link8) holds; empty for any other
    // number (there is no FLink4).
    QString linkTarget(int number) const;

    // --- operations ----------------------------------------------------------------------
    void PrepareTicker();
    void UpdateInfo();
    void DownloadInfo();
    void DisplayInfo();
    // The display part of DisplayInfo, for one document read from the info file.
    void DisplayDocument(const quarvel::content::InfoDocument& document);
    // What the title strip reads, as a screen reader is told it when it changes: the
    // headline, then the scrolling line without its markers, as two sentences.
    QString titleStripReading() const;
    void ToggleView();
    void RefreshAutostart();
    // Opens PopupMenu1 with its top-left corner at `at` (screen coordinates) and runs the
    // command picked, once it has closed.
    void openMenuAt(QPoint at);
    void openMenuBesideButton();
    // Runs `job`, which works on files, on the program's worker and waits for it in a
    // nested wait; while the ticker is being prepared, before the event loop runs, here and
    // now.
    void onDisk(const std::function<void()>& job);
    // A later start of the program asked for this ticker: it comes above the other windows,
    // and docks again if too little of it is left within reach.
    void comeForward();
    // Where the menu opened from the menu button's action stands: its top-left corner, below
    // the button, or above it where the screen has no room below.
    QPoint menuBesideButton() const;

    // --- event handlers --------------------------------------------------------------------
    void FormShow(QObject* Sender);
    void Image1DblClick(quarvel::GraphicControl* Sender);
    void Image1MouseDown(quarvel::GraphicControl* Sender, Qt::MouseButton Button,
                         Qt::KeyboardModifiers Shift, QPoint At);
    void Image5Click(quarvel::GraphicControl* Sender);
    void FullView1Click(QObject* Sender);
    void Checkfornewinfo1Click(QObject* Sender);
    void SettingsClick(QObject* Sender);
    void f1Click(QObject* Sender);
    void MIExitClick(QObject* Sender);
    void Content14Click(quarvel::GraphicControl* Sender);
    void Content15Click(quarvel::GraphicControl* Sender);
    void Content16Click(quarvel::GraphicControl* Sender);
    void Content22Click(quarvel::GraphicControl* Sender);
    void Content23Click(quarvel::GraphicControl* Sender);
    void Content24Click(quarvel::GraphicControl* Sender);
    void Content25Click(quarvel::GraphicControl* Sender);
    void AreWeConnected(QObject* Sender);
    void DownloadingTimerTimer(QObject* Sender);
    void FirstTimeTimerTimer(QObject* Sender);
    void ApplicationEvents1Exception(QObject* Sender, const std::exception& E);

    // Whether the last connectivity check found no route; kept by the checks (InfoCheck).
    bool FOffline() const;

    // The primary screen's origin on the desktop, its work area's top and height in its frame,
    // and its width, read anew at every use.
    static quarvel::view::PrimaryScreen primaryScreen();

    // Whether the strip counts as docked: it stands where docking or the view switch put
    // it, and so follows changes of the screen and the work area.
    bool docked() const;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void createComponents();
    void createMenu();
    void createCheck();
    void createTimers();
    void bindEvents();
    // Runs a menu command: at once, or, while the menu is open, once it has closed.
    void command(QObject* sender, std::function<void()> run);

    // --- state -------------------------------------------------------------------------------
    QString FLink1, FLink2, FLink3, FLink5, FLink6, FLink7, FLink8;
    // Where DisplayDocument puts the document's links, in the order of the link keys.
    static const std::array<QString TTickerForm::*, quarvel::info::kLinkKeys.size()> kLinkTargets;

    const quarvel::TickerDependencies m_dependencies;
    // The checks for new info: their schedule, the client, the local copy, FOffline, and
    // what they say on standard error.
    std::unique_ptr<quarvel::InfoCheck> m_check;
    QSet<QByteArray> m_reasonsSaid; // errors already said on standard error
    bool m_menuOpen = false;
    bool m_preparing = false; // PrepareTicker runs: nothing may be dispatched yet
    std::function<void()> m_picked;

    quarvel::StripPlacement* m_place = nullptr;
    std::unique_ptr<quarvel::StripKeyboard> m_keyboard;
};

// The ticker window of the running program, while it exists.
extern TTickerForm* TickerForm;
