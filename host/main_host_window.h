#pragma once
// The main window that embeds the UI engine: minimum 800x600, size and position kept across runs
// under "OsvaraWorkspace", raised at start. Its own colour, and the X window's background, are the
// background of the root view's first frame.
#include <QQuickView>

namespace osvara::host {

class MainHostWindow : public QQuickView {
    Q_OBJECT
public:
    static constexpr int kMinimumWidth = 800;
    static constexpr int kMinimumHeight = 600;
    static inline const QString kAutosaveName = QStringLiteral("OsvaraWorkspace");

    explicit MainHostWindow(QWindow *parent = nullptr);

    // Restores the stored frame (or a default one) and applies the minimum size.
    void restoreFrame();
    // Stores the current frame under the autosave name.
    void saveFrame() const;
    // Shows the window, makes it key and brings it to the front.
    void bringToFront();
    // Whether moves and resizes are stored (off for the demo modes, which use a fixed frame).
    void setKeepsFrame(bool on) { _keepsFrame = on; }

protected:
    bool event(QEvent *event) override;

private:
    void paintNativeBackground();

    bool _keepsFrame = true;
};

} // namespace osvara::host
