#pragma once

#include <QTabBar>
#include <QVector>
#include <QWidget>

namespace skarna::window {

// SSTab1: a strip of tabs over pages that each cover the whole control, so that
// the controls of a page are placed from the tab control's own top-left corner,
// tab strip included, as the layout gives them.
class TabControl : public QWidget {
    Q_OBJECT
public:
    TabControl(const QStringList& captions, int stripHeight, QWidget* parent = nullptr);

    QWidget* page(int index) const { return pages_[index]; }
    int pageCount() const { return static_cast<int>(pages_.size()); }
    QTabBar* tabBar() const { return tabBar_; }
    int currentIndex() const { return tabBar_->currentIndex(); }
    void setCurrentIndex(int index) { tabBar_->setCurrentIndex(index); }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void showPage(int index);

    QTabBar* tabBar_;
    QVector<QWidget*> pages_;
    int stripHeight_;
};

}  // namespace skarna::window
