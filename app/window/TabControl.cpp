/*
 * Builds a strip of tabs over a stack of hidden page widgets, one per caption, and shows only the
 * page whose tab is current. The constructor makes the pages and ties the bar's currentChanged to
 * showPage. resizeEvent lays the strip across the top and every page over the whole rect, strip
 * included. paintEvent draws the style's tab-widget frame below the strip.
 */
#include "app/window/TabControl.h"

#include <QPainter>
#include <algorithm>
#include <QStyleOptionTabWidgetFrame>
#include <QStylePainter>

namespace skarna::window {

TabControl::TabControl(const QStringList& captions, int stripHeight, QWidget* parent)
    : QWidget(parent), tabBar_(new QTabBar(this)), stripHeight_(stripHeight) {
    tabBar_->setExpanding(false);
    tabBar_->setDrawBase(false);
    for (const QString& caption : captions) {
        tabBar_->addTab(caption);
        auto* page = new QWidget(this);
        page->setObjectName(caption);
        page->hide();
        pages_.push_back(page);
    }
    // Taken after the tabs are added, since the bar's hint depends on them: a stripHeight smaller
    // than the bar needs still shows the tabs whole.
    stripHeight_ = std::max(stripHeight_, tabBar_->sizeHint().height());
    tabBar_->raise();
    connect(tabBar_, &QTabBar::currentChanged, this, &TabControl::showPage);
    showPage(0);
}

void TabControl::showPage(int index) {
    for (int i = 0; i < pages_.size(); ++i) pages_[i]->setVisible(i == index);
    // Pages cover the strip's area too, so the bar goes back on top each time a page is shown.
    tabBar_->raise();
}

void TabControl::resizeEvent(QResizeEvent*) {
    tabBar_->setGeometry(0, 0, width(), stripHeight_);
    for (QWidget* page : pages_) page->setGeometry(rect());
}

void TabControl::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionTabWidgetFrame frame;
    frame.initFrom(this);
    // The frame starts on the strip's last row, one pixel above its bottom, so the frame's top
    // edge and the tabs meet without a gap.
    frame.rect = rect().adjusted(0, stripHeight_ - 1, 0, 0);
    frame.tabBarSize = tabBar_->sizeHint();
    frame.shape = QTabBar::RoundedNorth;
    painter.drawPrimitive(QStyle::PE_FrameTabWidget, frame);
}

}  // namespace skarna::window
