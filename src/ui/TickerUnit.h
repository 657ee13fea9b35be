#pragma once

#include <QList>
#include <QWidget>

#include <QUrl>

#include <exception>
#include <functional>
#include <memory>

#include "Application.h"
#include "GraphicControls.h"

class QMenu;
class QAction;
class QTimer;

namespace quarvel {
class ProfileFile;
namespace http {
class HttpClient;
}
} // namespace quarvel

// The ticker window: a borderless stay-on-top strip, 216 pixels wide, standing at the
// right edge of the screen on the bottom of the work area. All of its visible content is
// drawn by light controls in creation order; it has no child windows.
class TTickerForm : public QWidget, private ControlHost {
    Q_OBJECT
public:
    explicit TTickerForm(QWidget* parent = nullptr);
    ~TTickerForm() override;

    // --- components, in creation order --------------------------------------------------
    TImage* Image1 = nullptr;
    TImage* Image2 = nullptr;
    TLabel* Label1 = nullptr;
    TImage* Image3 = nullptr;
    TImage* Image4 = nullptr;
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
    TLabel* content2 = nullptr;
    TLabel* Content3 = nullptr;
    TLabel* Content11 = nullptr;
    TLabel* Content12 = nullptr;
    TLabel* Content13 = nullptr;
    TLabel* Content14 = nullptr;
    TLabel* Content15 = nullptr;
    TLabel* Content16 = nullptr;
    TLabel* Content17 = nullptr;
    TLabel* Content18 = nullptr;
    TLabel* Content21 = nullptr;
    TLabel* Content22 = nullptr;
    TLabel* Label14 = nullptr;
    TLabel* content1 = nullptr;
    TImage* Image5 = nullptr;
    TLabel* Content23 = nullptr;
    TLabel* Content24 = nullptr;
    TLabel* Content25 = nullptr;
    TLabel* yoPrice8 = nullptr;
    TLabel* yoPrice9 = nullptr;
    TLabel* yoPrice10 = nullptr;
    TLabel* Content19 = nullptr;
    TLabel* Content20 = nullptr;
    TScrollText* LMDScrollText1 = nullptr;

    // --- non-visual components ------------------------------------------------------------
    QMenu* PopupMenu1 = nullptr;
    QAction* FullView1 = nullptr;
    QAction* Checkfornewinfo1 = nullptr;
    QAction* N1 = nullptr;
    QAction* Settings = nullptr;
    QAction* f1 = nullptr;
    QAction* MIExit = nullptr;
    QTimer* OffLineTimer = nullptr;
    QTimer* DownloadingTimer = nullptr;
    QTimer* FirstTimeTimer = nullptr;
    quarvel::http::HttpClient* HttpCli1 = nullptr;
    std::unique_ptr<TApplicationEvents> ApplicationEvents1;

    // All components in creation order: the drawing order, and the order that decides
    // which control receives the mouse.
    const QList<GraphicControl*>& controls() const { return m_controlOrder; }
    GraphicControl* controlAt(const QPoint& at) const;
    // The labels that show Content1 ... Content25 and Price1 ... Price10.
    TLabel* contentLabel(int number) const;
    TLabel* priceLabel(int number) const;

    // --- operations ----------------------------------------------------------------------
    void PrepareTicker();
    void UpdateInfo();
    void DownloadInfo();
    void DisplayInfo();
    // The display part of DisplayInfo for one document: false, changing nothing, when the
    // document is absent. DisplayInfo adds the seed step after it.
    bool DisplayDocument(quarvel::ProfileFile& info);
    void ToggleView();
    void RefreshAutostart();

    // --- event handlers --------------------------------------------------------------------
    void FormShow(QObject* Sender);
    void Image1DblClick(GraphicControl* Sender);
    void Image1MouseDown(GraphicControl* Sender, Qt::MouseButton Button,
                         Qt::KeyboardModifiers Shift, QPoint At);
    void Image5Click(GraphicControl* Sender);
    void FullView1Click(QObject* Sender);
    void Checkfornewinfo1Click(QObject* Sender);
    void SettingsClick(QObject* Sender);
    void f1Click(QObject* Sender);
    void MIExitClick(QObject* Sender);
    void Content14Click(GraphicControl* Sender);
    void Content15Click(GraphicControl* Sender);
    void Content16Click(GraphicControl* Sender);
    void Content22Click(GraphicControl* Sender);
    void Content23Click(GraphicControl* Sender);
    void Content24Click(GraphicControl* Sender);
    void Content25Click(GraphicControl* Sender);
    void AreWeConnected(QObject* Sender);
    void DownloadingTimerTimer(QObject* Sender);
    void FirstTimeTimerTimer(QObject* Sender);
    void ApplicationEvents1Exception(QObject* Sender, const std::exception& E);

    // --- state -------------------------------------------------------------------------------
    bool FOffline = false;
    QString FLink1, FLink2, FLink3, FLink5, FLink6, FLink7, FLink8;

    // Where the info file comes from: the address built into the program, unless a test
    // gives another.
    QUrl FInfoUrl;
    // The connectivity test; the platform's own unless a test gives another.
    std::function<bool(const QUrl& infoUrl)> FIsConnected;
    // Hands a link target to the desktop; the platform's own unless a test gives another.
    std::function<void(const QString& target)> FOpenTarget;

    // The platform's view of the screen, read anew at every use.
    static int workAreaHeight();
    static int screenWidth();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void createComponents();
    void bindEvents();
    void invalidateArea(const GraphicControl* control, const QRect& area) override;
    void paintBeneath(const GraphicControl* control, QPainter& painter, const QRect& area) override;
    void paintControls(QPainter& painter, const QRect& area, qsizetype end);

    // Runs a menu command: at once, or, while the menu is open, once it has closed.
    void command(QObject* sender, std::function<void()> run);

    std::vector<std::unique_ptr<GraphicControl>> m_components;
    bool m_menuOpen = false;
    std::function<void()> m_picked;
    QList<GraphicControl*> m_controlOrder;

    // The control that took the last left press, for its click on release.
    GraphicControl* m_pressed = nullptr;
    // Moving the strip: armed by a press on the title strip; the first motion hands the
    // move to the window manager, or it goes on by hand.
    enum class Move { None, Armed, ByHand };
    Move m_move = Move::None;
    QPoint m_pressGlobal;
    Qt::MouseButton m_pressButton = Qt::NoButton;
    QPoint m_moveOrigin;
};
