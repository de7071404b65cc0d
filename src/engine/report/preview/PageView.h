#pragma once

#include "Primitive.h"

#include <QWidget>

#include <vector>

class ComposedDocument;

// Shows one composed page as paper, at a scale in pixels per mm. Sized to the page; placed in a
// scroll area by the preview.
class PageView : public QWidget {
    Q_OBJECT
public:
    explicit PageView(QWidget* parent = nullptr);

    // Shows page index of document (nothing while document is nullptr or has no such page;
    // why, on blank paper, when the page cannot be read back).
    // document must outlive the view or be replaced first.
    void setPage(const ComposedDocument* document, int index);
    // Pixels per mm; 100 % is the paper's real size on the screen.
    void setScale(double pixelsPerMm);
    double scale() const { return m_scale; }
    // The pixels per mm at 100 %.
    double naturalScale() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void resizeToPage();

    const ComposedDocument* m_document = nullptr;
    int m_index = -1;
    std::vector<Primitive> m_primitives;
    QString m_failure;
    double m_scale = 1;
};
