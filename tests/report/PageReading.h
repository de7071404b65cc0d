#pragma once

#include "ComposedDocument.h"
#include "Primitive.h"
#include "ReportComposer.h"

#include <QStringList>

#include <memory>
#include <vector>

// Composing reports in tests and reading their pages back.
namespace pagereading {

// Every page of layout, composed at once.
inline std::unique_ptr<ComposedDocument> compose(std::shared_ptr<const ReportLayout> layout) {
    auto document = std::make_unique<ComposedDocument>(layout);
    ReportComposer composer(layout,
                            [&](ComposedPage&& page) { document->addPage(std::move(page)); });
    composer.run();
    return document;
}

// The texts drawn, in drawing order.
inline QStringList texts(const std::vector<Primitive>& page) {
    QStringList out;
    for (const Primitive& p : page)
        if (p.kind == Primitive::Kind::Text) out << p.text;
    return out;
}

// The text runs showing text.
inline std::vector<const Primitive*> find(const std::vector<Primitive>& page, const QString& text) {
    std::vector<const Primitive*> out;
    for (const Primitive& p : page)
        if (p.kind == Primitive::Kind::Text && p.text == text) out.push_back(&p);
    return out;
}

// The first text run showing text, or nullptr.
inline const Primitive* first(const std::vector<Primitive>& page, const QString& text) {
    const auto found = find(page, text);
    return found.empty() ? nullptr : found.front();
}

// The index in page of the first primitive of that kind, or -1.
inline int indexOf(const std::vector<Primitive>& page, Primitive::Kind kind) {
    for (std::size_t i = 0; i < page.size(); ++i)
        if (page[i].kind == kind) return int(i);
    return -1;
}

// The placements of a page that print band, in order.
inline std::vector<ComposedPage::Placement> placementsOf(const ComposedPage& page, int band) {
    std::vector<ComposedPage::Placement> out;
    for (const ComposedPage::Placement& p : page.placements())
        if (p.band == band) out.push_back(p);
    return out;
}

// Whether two lengths in mm agree to a thousandth of a millimetre.
inline bool same(double a, double b) {
    return qAbs(a - b) < 0.001;
}

}  // namespace pagereading
