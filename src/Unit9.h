#pragma once

#include <QFont>
#include <QImage>
#include <QWidget>

class QPainter;

// The splash window "Tovek 2002", shown while the window set is built: the emblem and the two
// caption lines of the command. The user cannot close it.
class TForm9 : public QWidget {
    Q_OBJECT
public:
    explicit TForm9(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // A close the user asks for (the window system's close) is refused; the program's own
    // close() is accepted and only hides the window, which stays in memory.
    void closeEvent(QCloseEvent* event) override;
    void drawCaption(QPainter& painter, const QString& text, int top) const;

    QImage m_picture;  // the emblem, 250 × 327 in 256 colours
    QFont m_captionFont;
};

extern TForm9* Form9;
