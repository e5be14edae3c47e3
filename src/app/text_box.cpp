// SPDX-License-Identifier: GPL-3.0-or-later
// The long-text box: sized to its text, within the screen.
#include "app/text_box.h"

#include <QAbstractTextDocumentLayout>
#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTextBlock>
#include <QTextDocument>
#include <QVBoxLayout>
#include <algorithm>

namespace kestrel::app {

TextBox::TextBox(const QString& caption, const QString& text, QWidget* parent)
    : QDialog(parent), text_(new QPlainTextEdit(this)), buttons_(new QDialogButtonBox(this)) {
  setObjectName("TextBox");
  setWindowTitle(caption);
  text_->setObjectName("Text");
  text_->setReadOnly(true);
  text_->setLineWrapMode(QPlainTextEdit::NoWrap);
  text_->setFrameShape(QFrame::NoFrame);
  text_->setPlainText(text);
  text_->setAccessibleName(caption);
  // Looks like a box's text, not like an editor.
  QPalette palette = text_->palette();
  palette.setColor(QPalette::Base, palette.color(QPalette::Window));
  text_->setPalette(palette);
  buttons_->setStandardButtons(QDialogButtonBox::Ok);
  buttons_->setCenterButtons(true);
  connect(buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(text_);
  layout->addWidget(buttons_);

  // As large as the text asks, within the screen's free area less the window frame.
  const QFontMetrics metrics = text_->fontMetrics();
  int widest = 0;
  const QStringList lines = text.split('\n');
  for (const QString& line : lines) widest = std::max(widest, metrics.horizontalAdvance(line));
  const int margin = 2 * static_cast<int>(text_->document()->documentMargin()) + 2;
  const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  const QMargins outer = layout->contentsMargins();
  const int width = widest + margin + scrollBar + outer.left() + outer.right();
  // The text's own height as the editor lays it out, line by line.
  qreal textHeight = 0;
  const QTextDocument* document = text_->document();
  for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
    textHeight += document->documentLayout()->blockBoundingRect(block).height();
  }
  const int height = static_cast<int>(textHeight) + metrics.lineSpacing() + margin +
                     2 * text_->frameWidth() + layout->spacing() + buttons_->sizeHint().height() +
                     outer.top() + outer.bottom();
  QSize room(width, height);
  if (const QScreen* screen = parent != nullptr ? parent->screen() : this->screen()) {
    // Room for the title bar and the frame the desktop adds.
    constexpr int kFrame = 48;
    const QSize free = screen->availableGeometry().size() - QSize(kFrame / 2, kFrame);
    room = room.boundedTo(free);
  }
  resize(room);
}

}  // namespace kestrel::app
