/*
 * Builds the field lists of the two register tables and finds a list by file name. Small helpers
 * make one FieldDef per kind, the two make functions put them in column order, and the accessors
 * keep each finished list in a static that is built on first use and then shared. Callers get
 * references or pointers into those statics, so they own nothing and the addresses stay the same
 * until the program ends.
 */
#include "TableDefs.h"

namespace tables {
namespace {

FieldDef field(const char* name, FieldKind kind) {
    FieldDef f;
    f.name = QLatin1String(name);
    f.kind = kind;
    return f;
}

// Six record fields pass true for searchKey: Soyadi, Adi, Babaadi, Il, Sucu and Makam.
FieldDef text(const char* name, int size, bool searchKey = false) {
    FieldDef f = field(name, FieldKind::String);
    f.size = size;
    f.searchKey = searchKey;
    return f;
}

FieldDef number(const char* name, const char* format = "") {
    FieldDef f = field(name, FieldKind::Float);
    f.displayFormat = QLatin1String(format);
    return f;
}

FieldDef date(const char* name) {
    FieldDef f = field(name, FieldKind::Date);
    f.editMask = QLatin1String(kDateMask);
    return f;
}

FieldDefs makeRecordFields() {
    FieldDefs f = {
        number("Sno"),
        text("Soyadi", 20, true),
        text("Adi", 20, true),
        text("Babaadi", 20, true),
        text("Anaadi", 20),
        date("Dtarih"),
        text("Dyeri", 20),
        text("Il", 12, true),
        text("Ilce", 12),
        text("Mah", 20),
        text("Sucu", 40, true),
        text("Makam", 20, true),
        text("Kno", 5),
        text("Hno", 5),
        text("Cno", 5),
        text("Shno", 5),
        text("Orgutu", 30),
        text("Sucyeri", 20),
        date("Suctarihi"),
        text("Tahyapan", 20),
        text("Muzekcinsi", 20),
        date("Tarih"),
        text("No", 10),
        text("Gkil", 20),
        text("Gkilce", 20),
        text("Yil", 4),
        text("Fisno", 10),
        text("Fisnedeni", 10),
        text("Dosyano", 10),
        date("Fistarihi"),
        text("Cetvelsira", 10),
        text("Takipno", 10),
        date("Csteslimtarihi"),
        text("Csteslimno", 10),
        date("Tutuklanmatarihi"),
        text("Cezakarari", 40),
        text("Dusunceler", 50),
        text("Renk", 10),
        field("Kod", FieldKind::AutoInc),
        number("Tckimlikno"),
        text("Vergirop", 30),
        text("Tasgor", 30),
    };
    // Tahyapan is a text field that carries the date mask.
    for (FieldDef& d : f)
        if (d.name == QLatin1String("Tahyapan")) d.editMask = QLatin1String(kDateMask);
    // Appended after the 42 fields above, so these take positions 43 to 52. Tckimlik0 comes last,
    // as the tenth number, not first.
    for (const char* name : {"Tckimlik1", "Tckimlik2", "Tckimlik3", "Tckimlik4", "Tckimlik5",
                             "Tckimlik6", "Tckimlik7", "Tckimlik8", "Tckimlik9", "Tckimlik0"})
        f.push_back(number(name, kWholeNumberFormat));
    // These three close the list at positions 53 to 55; inserting a field earlier would shift
    // them.
    f.push_back(text("KizSayadi", 20));
    f.push_back(text("Sucilce", 20));
    f.push_back(text("Sucmah", 20));
    return f;
}

FieldDefs makeCrimeFields() {
    FieldDef kod = number("Kod");
    kod.displayWidth = 5;
    FieldDef suc = text("Suc", 40);
    suc.displayWidth = 48;
    return {kod, suc};
}

}  // namespace

const FieldDefs& recordFields() {
    static const FieldDefs fields = makeRecordFields();
    return fields;
}

const FieldDefs& crimeFields() {
    static const FieldDefs fields = makeCrimeFields();
    return fields;
}

// The whole name must match apart from letter case: "takipdata.db" finds the record fields, but a
// name with a directory in front gives nullptr.
const FieldDefs* fieldsOf(const QString& tableName) {
    if (tableName.compare(QLatin1String(kRecordTable), Qt::CaseInsensitive) == 0)
        return &recordFields();
    if (tableName.compare(QLatin1String(kCrimeTable), Qt::CaseInsensitive) == 0)
        return &crimeFields();
    return nullptr;
}

}  // namespace tables
