// Demo records for the register: Turkish surnames and given names weighted roughly as they occur,
// the 81 provinces with some of their districts, neighbourhoods and villages, the authorities
// that issue warrants, common offences, dates that follow one another the way a file does, and
// national id numbers with correct check digits. Every word list is turned into QStrings once,
// over text that is never freed, and a record then costs a few dozen draws from the engine and
// assignments into the QVariants it reuses: about a microsecond.
// The draws use only mt19937_64's raw output and our own arithmetic (no standard distributions,
// whose results differ between libraries), so a seed gives the same records on every platform.
// Keep the order of the draws in next(): changing it changes every demo register.

#include "DemoData.h"

#include "TableDefs.h"

#include <QDate>

#include <algorithm>
#include <bit>
#include <iterator>
#include <memory>

namespace {

using Random = std::mt19937_64;

// A number in [0, n), n >= 1: the upper 32 bits of the next output scaled to n.
inline std::uint32_t uniform(Random& random, std::uint32_t n) {
    // The product of two values below 2^32 fits in 64 bits, and its upper half is at most n - 1.
    // With n = 1000, an upper half of 0x80000000 gives 500. The call costs one output of the
    // engine whatever n is, even 1, so changing a range leaves the later draws in step.
    return static_cast<std::uint32_t>(((random() >> 32) * n) >> 32);
}

// 0 gives false and 1000 or more gives true, but a draw is made in these cases too. What shifts
// the sequence is the draws a caller makes only when the answer is true.
inline bool chance(Random& random, std::uint32_t perMille) {
    return uniform(random, 1000) < perMille;
}

QString utf8(const char* text) {
    return QString::fromUtf8(text);
}

QString cut(const QString& text, int size) {
    // The size counts UTF-16 units, as RecordWriter does when it compares a text with its field.
    // Text that fits is returned as it is, shared rather than copied.
    return text.size() > size ? text.left(size) : text;
}

// Upper case as Turkish writes it: i becomes İ and ı becomes I.
QString turkishUpper(QString text) {
    // QString::toUpper() ignores the locale and would turn both i and ı into I, so the dotted
    // letter has to be replaced first. "Demir" becomes "DEMİR" and "Yıldız" becomes "YILDIZ";
    // after toUpper() the two letters could no longer be told apart.
    text.replace(QChar(u'i'), QChar(u'İ'));
    return text.toUpper();
}

// "lar" or "ler" after a word, by its last vowel.
QLatin1String pluralSuffix(const QString& word) {
    // Walks back from the end to the first vowel it meets: "Kılıç" stops at ı and takes "lar",
    // "Keskin" stops at i and takes "ler". Consonants match neither set and are passed over.
    for (qsizetype i = word.size() - 1; i >= 0; --i) {
        const QChar c = word.at(i).toLower();
        if (QStringView(u"aıou").contains(c)) return QLatin1String("lar");
        if (QStringView(u"eiöü").contains(c)) return QLatin1String("ler");
    }
    // Reached for an empty word or one with none of these vowels.
    return QLatin1String("ler");
}

// The texts of the word lists live here for the rest of the program, and the QStrings over them
// are raw data: copying one into a QVariant and dropping it again touches no reference count,
// which is most of what a record costs otherwise.
class TextStore {
public:
    // Hands out space from the last chunk in order, and the returned QString merely points at it.
    // Chunks are not resized or freed, and a growing m_chunks moves the owning pointers but not
    // the arrays, so earlier strings stay valid as long as the store does.
    QString keep(const QString& text) {
        // One unit more than the text, for the terminating zero; an empty text therefore takes a
        // unit as well.
        const qsizetype need = text.size() + 1;
        if (m_chunks.empty() || m_used + need > m_capacity) {
            // A text longer than kChunk gets a chunk of its own size. What was left of the
            // previous chunk stays unused, since m_used and m_capacity describe the last chunk
            // alone.
            m_capacity = std::max<qsizetype>(kChunk, need);
            m_chunks.push_back(std::make_unique<char16_t[]>(static_cast<std::size_t>(m_capacity)));
            m_used = 0;
        }
        char16_t* at = m_chunks.back().get() + m_used;
        std::copy_n(text.utf16(), text.size(), at);
        at[text.size()] = 0;
        m_used += need;
        // fromRawData() neither copies nor takes ownership. A later change to the QString copies
        // the text first, so the stored characters stay as they are.
        return QString::fromRawData(reinterpret_cast<const QChar*>(at), text.size());
    }

private:
    static constexpr qsizetype kChunk = 32768;
    std::vector<std::unique_ptr<char16_t[]>> m_chunks;
    // This and m_capacity count UTF-16 units, not bytes.
    qsizetype m_used = 0;
    qsizetype m_capacity = 0;
};

// Never destroyed: values made from the lists may outlive any static of ours.
QString keep(const QString& text) {
    // The static sets up the store once, but appending to it takes no lock. The calls come from
    // prepare() and its helpers, which data() runs once; a call from elsewhere would have to be
    // kept from running at the same time as another.
    static TextStore* const store = new TextStore;
    return store->keep(text);
}

// A UTF-8 literal and its relative weight. Weights count within one list alone, so their sum is
// free, and Pool::add() raises anything below 1 to 1.
struct Weighted {
    const char* text;
    int weight;
};

// Strings picked by weight: each item has as many slots as its weight.
class Pool {
public:
    void add(const QString& text, int weight) {
        // Taken before push_back(), so it is the index of the new item. The 16-bit type limits a
        // pool to 65536 items and keeps the slot list small, which has one entry per unit of
        // weight.
        const auto index = static_cast<std::uint16_t>(m_items.size());
        m_items.push_back(keep(text));
        // Weights 3 and 1 give the slots 0, 0, 0, 1, so the first item comes up three times in
        // four. A weight of 0 or less still gets one slot: no item can be switched off by its
        // weight.
        m_slots.insert(m_slots.end(), static_cast<std::size_t>(std::max(weight, 1)), index);
    }
    void add(const Weighted* items, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) add(utf8(items[i].text), items[i].weight);
    }
    // N comes from the array's type, so a list can grow without a count to keep in step.
    template <std::size_t N>
    void add(const Weighted (&items)[N]) {
        add(items, N);
    }

    // Returns the index rather than the text, so that a caller can look up a parallel list such as
    // upperSurnames, crimeInfo or provinces. The pool must hold an item: with no slots uniform()
    // returns 0 and the access is out of range. Costs one draw.
    std::size_t pickIndex(Random& random) const {
        return m_slots[uniform(random, static_cast<std::uint32_t>(m_slots.size()))];
    }
    // The reference points into m_items and stays valid until the next add(); the generator's
    // pools get no more items once prepare() is done.
    const QString& pick(Random& random) const { return m_items[pickIndex(random)]; }
    const QString& at(std::size_t index) const { return m_items[index]; }
    std::size_t size() const { return m_items.size(); }

private:
    std::vector<QString> m_items;
    std::vector<std::uint16_t> m_slots;
};

// ---------------------------------------------------------------------------------------------
// Word lists

const Weighted kSurnames[] = {
    {"Yılmaz", 60},   {"Kaya", 40},     {"Demir", 40},     {"Şahin", 36},       {"Çelik", 36},
    {"Yıldız", 32},   {"Yıldırım", 30}, {"Öztürk", 28},    {"Aydın", 28},       {"Özdemir", 28},
    {"Arslan", 24},   {"Doğan", 24},    {"Kılıç", 22},     {"Aslan", 20},       {"Çetin", 20},
    {"Kara", 20},     {"Koç", 18},      {"Kurt", 18},      {"Özkan", 16},       {"Şimşek", 16},
    {"Polat", 14},    {"Özer", 14},     {"Korkmaz", 14},   {"Erdoğan", 14},     {"Yavuz", 12},
    {"Can", 12},      {"Acar", 12},     {"Şen", 12},       {"Yalçın", 12},      {"Güler", 12},
    {"Aktaş", 12},    {"Güneş", 10},    {"Bozkurt", 10},   {"Bulut", 10},       {"Keskin", 10},
    {"Ünal", 10},     {"Turan", 10},    {"Gül", 10},       {"Özgür", 8},        {"İnce", 8},
    {"Işık", 8},      {"Kaplan", 8},    {"Avcı", 8},       {"Sarı", 8},         {"Tekin", 8},
    {"Taş", 8},       {"Köse", 8},      {"Yüksel", 8},     {"Ateş", 8},         {"Aksoy", 8},
    {"Çakır", 8},     {"Karaca", 7},    {"Kahraman", 7},   {"Çiftçi", 7},       {"Karakaya", 7},
    {"Kocabaş", 6},   {"Uçar", 6},      {"Demirci", 6},    {"Çınar", 6},        {"Ekinci", 6},
    {"Şener", 6},     {"Bayram", 6},    {"Tunç", 6},       {"Coşkun", 6},       {"Karataş", 6},
    {"Altun", 6},     {"Kocaman", 5},   {"Akın", 5},       {"Çoban", 5},        {"Güven", 5},
    {"Önal", 5},      {"Özbek", 5},     {"Kurtuluş", 5},   {"Eroğlu", 5},       {"Kalkan", 5},
    {"Erdem", 5},     {"Ağaoğlu", 3},   {"Akar", 3},       {"Akbaş", 3},        {"Akbulut", 3},
    {"Akçay", 3},     {"Akdağ", 3},     {"Akdeniz", 3},    {"Akgül", 3},        {"Akgün", 3},
    {"Akkaya", 3},    {"Akkuş", 3},     {"Aksu", 3},       {"Aktürk", 3},       {"Alkan", 3},
    {"Altın", 3},     {"Altıntaş", 3},  {"Altınok", 2},    {"Arı", 3},          {"Arıkan", 2},
    {"Atalay", 2},    {"Ay", 2},        {"Aydemir", 3},    {"Aydoğan", 3},      {"Aydoğdu", 3},
    {"Aygün", 2},     {"Aytekin", 2},   {"Ağca", 2},       {"Ağar", 2},         {"Bağcı", 2},
    {"Bakır", 2},     {"Balcı", 3},     {"Baran", 3},      {"Barış", 2},        {"Başaran", 3},
    {"Baysal", 2},    {"Bayraktar", 3}, {"Bektaş", 3},     {"Bilgin", 3},       {"Bilgiç", 2},
    {"Bozdağ", 2},    {"Boz", 2},       {"Büyük", 2},      {"Cengiz", 3},       {"Ceylan", 3},
    {"Canpolat", 2},  {"Cebeci", 2},    {"Çakmak", 3},     {"Çalışkan", 4},     {"Çam", 2},
    {"Çolak", 3},     {"Çağlar", 2},    {"Çağlayan", 2},   {"Çevik", 2},        {"Çiçek", 3},
    {"Çolakoğlu", 2}, {"Dağ", 2},       {"Dağlı", 2},      {"Demirel", 3},      {"Demirtaş", 3},
    {"Demiroğlu", 2}, {"Deniz", 3},     {"Dinç", 3},       {"Dikmen", 2},       {"Doğru", 2},
    {"Duman", 3},     {"Dursun", 3},    {"Duran", 3},      {"Elmas", 2},        {"Eren", 3},
    {"Ergün", 3},     {"Erol", 3},      {"Ertürk", 2},     {"Esen", 2},         {"Eser", 2},
    {"Erkan", 2},     {"Eğilmez", 1},   {"Gök", 2},        {"Gökçe", 2},        {"Göktaş", 2},
    {"Gümüş", 3},     {"Gündoğdu", 3},  {"Günay", 3},      {"Gündüz", 3},       {"Gürbüz", 2},
    {"Güzel", 3},     {"Hacıoğlu", 2},  {"Hamarat", 1},    {"Ilgaz", 1},        {"Işıklı", 1},
    {"İpek", 3},      {"İlhan", 3},     {"İnan", 3},       {"İşler", 1},        {"İyigün", 1},
    {"İslamoğlu", 1}, {"Kalender", 2},  {"Karadağ", 3},    {"Karadeniz", 3},    {"Karagöz", 3},
    {"Karakuş", 3},   {"Karaman", 3},   {"Karaoğlu", 2},   {"Kartal", 3},       {"Kaymaz", 2},
    {"Kayacan", 2},   {"Keleş", 3},     {"Kemaloğlu", 1},  {"Koca", 2},         {"Kocaoğlu", 2},
    {"Kocatürk", 1},  {"Kuru", 2},      {"Kuş", 2},        {"Kutlu", 3},        {"Küçük", 4},
    {"Kılınç", 3},    {"Kırmızı", 2},   {"Kızıl", 2},      {"Kızılkaya", 2},    {"Kocakaya", 2},
    {"Kökten", 1},    {"Mert", 3},      {"Metin", 2},      {"Mutlu", 3},        {"Nas", 1},
    {"Oğuz", 3},      {"Okur", 2},      {"Oral", 2},       {"Orhan", 2},        {"Ocak", 2},
    {"Oktay", 2},     {"Osmanoğlu", 1}, {"Önder", 2},      {"Öner", 3},         {"Öz", 3},
    {"Özcan", 4},     {"Özçelik", 3},   {"Özen", 2},       {"Özkaya", 3},       {"Özmen", 3},
    {"Öztop", 1},     {"Özyurt", 2},    {"Özbay", 2},      {"Öğüt", 1},         {"Pehlivan", 3},
    {"Parlak", 2},    {"Peker", 2},     {"Sağlam", 3},     {"Sağır", 1},        {"Sarıkaya", 3},
    {"Savaş", 3},     {"Sevim", 2},     {"Sevinç", 2},     {"Soylu", 2},        {"Solmaz", 2},
    {"Sönmez", 3},    {"Sözen", 2},     {"Sucu", 1},       {"Sungur", 2},       {"Sezer", 2},
    {"Şahan", 2},     {"Şeker", 2},     {"Şimşir", 1},     {"Şentürk", 2},      {"Şengül", 2},
    {"Şahbaz", 1},    {"Şanlı", 1},     {"Şafak", 1},      {"Taşdemir", 2},     {"Tatlı", 2},
    {"Temel", 3},     {"Toprak", 3},    {"Tosun", 2},      {"Tuna", 2},         {"Turgut", 3},
    {"Tuncer", 2},    {"Türk", 2},      {"Türkmen", 2},    {"Tuğrul", 1},       {"Tuğcu", 1},
    {"Uysal", 3},     {"Uzun", 4},      {"Ulusoy", 2},     {"Ural", 2},         {"Usta", 2},
    {"Uğur", 3},      {"Ünlü", 3},      {"Üstün", 2},      {"Ünver", 2},        {"Üzüm", 1},
    {"Varol", 2},     {"Vural", 2},     {"Yağcı", 2},      {"Yazıcı", 3},       {"Yazıcıoğlu", 1},
    {"Yaman", 3},     {"Yaşar", 3},     {"Yeşil", 3},      {"Yiğit", 3},        {"Yurt", 2},
    {"Yurdakul", 2},  {"Yücel", 3},     {"Yüce", 2},       {"Yağız", 1},        {"Yazgan", 1},
    {"Zengin", 2},    {"Zorlu", 2},     {"Zeybek", 1},     {"Alp", 2},          {"Arslantaş", 1},
    {"Bingöl", 2},    {"Bozoğlu", 1},   {"Canbaz", 1},     {"Çınaroğlu", 1},    {"Dönmez", 2},
    {"Ekici", 2},     {"Genç", 3},      {"Gençer", 1},     {"Gökmen", 1},       {"Hancı", 1},
    {"Irmak", 1},     {"İldeniz", 1},   {"Kabak", 1},      {"Kandemir", 2},     {"Karabulut", 3},
    {"Karakoç", 2},   {"Kavak", 1},     {"Kaynak", 1},     {"Kırbaş", 1},       {"Kocatepe", 1},
    {"Kuzu", 2},      {"Mercan", 1},    {"Namlı", 1},      {"Odabaşı", 2},      {"Onat", 1},
    {"Özgen", 1},     {"Özsoy", 2},     {"Saygılı", 1},    {"Selçuk", 2},       {"Serin", 1},
    {"Soydan", 1},    {"Şahinoğlu", 1}, {"Taşkın", 2},     {"Tekeli", 1},       {"Topal", 2},
    {"Tunçel", 1},    {"Yalın", 1},     {"Yalçınkaya", 1}, {"Yıldırımoğlu", 1}, {"Yüzer", 1},
    {"Jandar", 1},    {"Fidan", 4},     {"Fırat", 2},      {"Fındık", 1},       {"Fener", 1},
    {"Memiş", 3},     {"Macit", 1},     {"Menteşe", 1},    {"Hatipoğlu", 2},    {"Hoca", 1},
    {"Halıcı", 1},    {"Haykır", 1},    {"Nergiz", 1},     {"Nalbant", 1},      {"Oruç", 2},
    {"Reis", 1},      {"Levent", 1},    {"Pamuk", 1},      {"Demirbaş", 1},     {"Ergin", 1},
};

// Serves for men and for fathers in next(), and for the male clerks in prepareOperators(). The
// order counts as much as the weights: moving an entry changes which name a given draw yields.
const Weighted kMaleNames[] = {
    {"Mehmet", 60},     {"Mustafa", 45},   {"Ahmet", 40},   {"Ali", 36},       {"Hüseyin", 30},
    {"Hasan", 30},      {"İbrahim", 26},   {"İsmail", 24},  {"Osman", 20},     {"Yusuf", 20},
    {"Murat", 18},      {"Ömer", 16},      {"Ramazan", 16}, {"Halil", 14},     {"Süleyman", 14},
    {"Abdullah", 14},   {"Mahmut", 12},    {"Salih", 10},   {"Kemal", 10},     {"Recep", 10},
    {"Fatih", 10},      {"Kadir", 10},     {"Emre", 8},     {"Hakan", 8},      {"Yaşar", 8},
    {"Orhan", 6},       {"Mehmet Ali", 6}, {"Adem", 6},     {"Metin", 6},      {"Cemal", 5},
    {"Serkan", 6},      {"Uğur", 6},       {"Burak", 5},    {"Sinan", 4},      {"Erkan", 5},
    {"Ercan", 5},       {"Gökhan", 5},     {"Tuncay", 4},   {"Cengiz", 4},     {"Şükrü", 4},
    {"Şaban", 4},       {"Şerif", 3},      {"Şahin", 3},    {"İlhan", 3},      {"İsa", 3},
    {"Musa", 5},        {"Yunus", 4},      {"Bekir", 5},    {"Erol", 4},       {"Zeki", 3},
    {"Nuri", 3},        {"Necati", 3},     {"Rıza", 3},     {"Ali Rıza", 3},   {"Hasan Hüseyin", 3},
    {"Abdurrahman", 3}, {"Abdülkadir", 3}, {"Bayram", 4},   {"Bülent", 4},     {"Cafer", 3},
    {"Cihan", 3},       {"Coşkun", 3},     {"Cuma", 3},     {"Davut", 3},      {"Dursun", 4},
    {"Ekrem", 3},       {"Enver", 2},      {"Erdal", 4},    {"Ertan", 2},      {"Faruk", 3},
    {"Ferhat", 4},      {"Fikret", 2},     {"Fuat", 2},     {"Gürsel", 1},     {"Hamza", 3},
    {"Harun", 3},       {"Haydar", 3},     {"Hayri", 2},    {"Hikmet", 2},     {"Hilmi", 2},
    {"İhsan", 3},       {"İlyas", 3},      {"İrfan", 3},    {"Kamil", 2},      {"Kazım", 3},
    {"Kenan", 3},       {"Levent", 3},     {"Lütfü", 1},    {"Mesut", 3},      {"Muhammet", 4},
    {"Muharrem", 3},    {"Mümin", 1},      {"Nail", 1},     {"Namık", 1},      {"Nazım", 2},
    {"Nevzat", 2},      {"Nihat", 3},      {"Nurettin", 3}, {"Oğuz", 2},       {"Okan", 2},
    {"Onur", 3},        {"Ozan", 2},       {"Özcan", 2},    {"Özgür", 3},      {"Rahmi", 1},
    {"Rasim", 1},       {"Recai", 1},      {"Remzi", 2},    {"Sabri", 3},      {"Sadık", 2},
    {"Sami", 2},        {"Savaş", 2},      {"Sedat", 3},    {"Selahattin", 3}, {"Selim", 3},
    {"Sefa", 1},        {"Serdar", 3},     {"Sezgin", 1},   {"Soner", 2},      {"Suat", 2},
    {"Şenol", 2},       {"Şevket", 2},     {"Tahir", 2},    {"Taner", 2},      {"Tarık", 2},
    {"Tayfun", 2},      {"Tekin", 1},      {"Temel", 2},    {"Turgut", 2},     {"Tuncer", 1},
    {"Ufuk", 2},        {"Umut", 2},       {"Ümit", 4},     {"Vedat", 2},      {"Veli", 4},
    {"Volkan", 3},      {"Yakup", 3},      {"Yasin", 3},    {"Yavuz", 2},      {"Yılmaz", 2},
    {"Yücel", 2},       {"Zafer", 3},      {"Zekeriya", 2}, {"Ziya", 1},       {"Çetin", 2},
    {"Çağlar", 1},      {"Ömer Faruk", 2}, {"Emin", 2},     {"Eyüp", 3},       {"Erdoğan", 2},
    {"Gazi", 1},        {"Halit", 2},      {"İdris", 2},    {"İzzet", 1},      {"Kürşat", 1},
    {"Mücahit", 1},     {"Nurullah", 1},   {"Oktay", 2},    {"Rüstem", 1},     {"Sıddık", 1},
    {"Tuğrul", 1},      {"Ünal", 1},       {"Ünsal", 1},    {"Vahit", 1},      {"Zübeyir", 1},
};

// Also the source of mothers' names, so the weights shape two fields of a record. Double names
// such as "Ayşe Nur" are single entries and are picked as one.
const Weighted kFemaleNames[] = {
    {"Fatma", 50},   {"Ayşe", 40},     {"Emine", 36},  {"Hatice", 30}, {"Zeynep", 24},
    {"Elif", 16},    {"Meryem", 14},   {"Şerife", 12}, {"Zehra", 12},  {"Sultan", 10},
    {"Hanife", 8},   {"Merve", 8},     {"Havva", 8},   {"Zeliha", 7},  {"Esra", 7},
    {"Fadime", 7},   {"Özlem", 6},     {"Hacer", 6},   {"Melek", 6},   {"Yasemin", 6},
    {"Ayşe Nur", 3}, {"Fatma Nur", 2}, {"Hülya", 5},   {"Gülsüm", 4},  {"Gül", 4},
    {"Dilek", 4},    {"Derya", 4},     {"Sevgi", 3},   {"Songül", 4},  {"Sibel", 3},
    {"Selma", 3},    {"Serpil", 3},    {"Nurcan", 3},  {"Nuray", 2},   {"Nuran", 2},
    {"Leyla", 4},    {"Kübra", 3},     {"Büşra", 3},   {"Esma", 3},    {"Rukiye", 3},
    {"Saniye", 2},   {"Sevim", 2},     {"Sevda", 2},   {"Şükran", 2},  {"Şule", 2},
    {"Tülay", 2},    {"Tuğba", 3},     {"Ümmühan", 2}, {"Ümran", 2},   {"Yeter", 3},
    {"Yıldız", 3},   {"Zerrin", 1},    {"Zübeyde", 2}, {"Ayten", 3},   {"Aynur", 3},
    {"Aysel", 3},    {"Asiye", 3},     {"Aslı", 2},    {"Arzu", 3},    {"Ayfer", 1},
    {"Ayşegül", 2},  {"Bahar", 2},     {"Belgin", 1},  {"Berna", 1},   {"Betül", 2},
    {"Birsen", 1},   {"Canan", 2},     {"Cemile", 2},  {"Cennet", 2},  {"Ceren", 1},
    {"Ceylan", 1},   {"Çiğdem", 2},    {"Deniz", 1},   {"Dilan", 1},   {"Döndü", 2},
    {"Dudu", 1},     {"Ebru", 2},      {"Elmas", 2},   {"Emel", 2},    {"Esin", 1},
    {"Feride", 1},   {"Filiz", 2},     {"Funda", 1},   {"Gamze", 2},   {"Gonca", 1},
    {"Gökçe", 1},    {"Gülay", 2},     {"Gülcan", 1},  {"Gülizar", 1}, {"Gülten", 2},
    {"Güler", 2},    {"Gülşen", 2},    {"Hafize", 2},  {"Halime", 2},  {"Hamide", 1},
    {"Handan", 1},   {"Hayriye", 2},   {"Hediye", 1},  {"Huriye", 1},  {"İlknur", 2},
    {"İpek", 1},     {"Jale", 1},      {"Kadriye", 2}, {"Keziban", 2}, {"Kıymet", 1},
    {"Lale", 1},     {"Latife", 1},    {"Makbule", 1}, {"Melahat", 1}, {"Melike", 1},
    {"Mukaddes", 1}, {"Münevver", 1},  {"Naciye", 2},  {"Nazife", 1},  {"Nazlı", 1},
    {"Necla", 1},    {"Neriman", 1},   {"Nermin", 2},  {"Nesrin", 2},  {"Neslihan", 1},
    {"Nevin", 1},    {"Nilgün", 1},    {"Nur", 1},     {"Nurten", 2},  {"Pakize", 1},
    {"Pınar", 2},    {"Rabia", 2},     {"Reyhan", 1},  {"Sabiha", 1},  {"Safiye", 2},
    {"Sakine", 2},   {"Saliha", 2},    {"Seda", 1},    {"Selda", 1},   {"Semra", 2},
    {"Serap", 2},    {"Sevil", 1},     {"Sinem", 1},   {"Şenay", 1},   {"Şengül", 1},
    {"Şeyma", 2},    {"Tuba", 1},      {"Türkan", 2},  {"Ülkü", 1},    {"Vildan", 1},
    {"Zahide", 1},   {"Zekiye", 1},    {"Zuhal", 1},   {"Ümmü", 1},    {"Gülbahar", 1},
    {"Hanım", 1},    {"Nazmiye", 1},   {"Necmiye", 1}, {"Cevriye", 1}, {"Elif Nur", 1},
};

// A province: its name, the form that fits the 12 characters of Il, a weight roughly by
// population in hundred thousands, and some districts ("Name=Short" when the name is longer
// than 12 characters), the central ones first.
struct ProvinceDef {
    const char* name;
    // Also the stem of the names prepareAuthorities() builds, where it shares 20 characters with
    // the title of the office; a shorter form here leaves room for a fuller title there.
    const char* shortName;
    // Used in three ways: as it stands for where offences happen, flattened for where people come
    // from, and for the number of courts. Raising it changes all three.
    int weight;
    const char* districts;
};

// A province's position here becomes its index in Data::provinces and in both province pools.
// "Merkez" marks the central district and is compared literally later, to name birthplaces and to
// pass over a district prosecutor, so it has to keep this spelling.
const ProvinceDef kProvinces[] = {
    {"Adana", "Adana", 22, "Seyhan|Yüreğir|Çukurova|Sarıçam|Ceyhan|Kozan|İmamoğlu"},
    {"Adıyaman", "Adıyaman", 6, "Merkez|Kahta|Besni|Gölbaşı"},
    {"Afyonkarahisar", "Afyon", 7, "Merkez|Sandıklı|Dinar|Bolvadin|Emirdağ"},
    {"Ağrı", "Ağrı", 5, "Merkez|Doğubayazıt|Patnos|Diyadin"},
    {"Amasya", "Amasya", 3, "Merkez|Merzifon|Suluova|Taşova"},
    {"Ankara", "Ankara", 57,
     "Çankaya|Keçiören|Yenimahalle|Mamak|Etimesgut|Sincan|Altındağ|Pursaklar|Polatlı|"
     "Gölbaşı|Beypazarı"},
    {"Antalya", "Antalya", 26, "Muratpaşa|Kepez|Konyaaltı|Alanya|Manavgat|Serik|Kumluca|Kaş"},
    {"Artvin", "Artvin", 2, "Merkez|Hopa|Borçka|Arhavi"},
    {"Aydın", "Aydın", 11, "Efeler|Nazilli|Söke|Kuşadası|Didim|Çine"},
    {"Balıkesir", "Balıkesir", 12, "Karesi|Altıeylül|Bandırma|Edremit|Gönen|Ayvalık"},
    {"Bilecik", "Bilecik", 2, "Merkez|Bozüyük|Osmaneli"},
    {"Bingöl", "Bingöl", 3, "Merkez|Genç|Solhan|Karlıova"},
    {"Bitlis", "Bitlis", 4, "Merkez|Tatvan|Ahlat|Güroymak"},
    {"Bolu", "Bolu", 3, "Merkez|Gerede|Mengen"},
    {"Burdur", "Burdur", 3, "Merkez|Bucak|Gölhisar"},
    {"Bursa", "Bursa", 31,
     "Osmangazi|Yıldırım|Nilüfer|İnegöl|Gemlik|Mudanya|Mustafakemalpaşa=M.K.Paşa|Orhangazi"},
    {"Çanakkale", "Çanakkale", 5, "Merkez|Biga|Çan|Gelibolu|Ezine"},
    {"Çankırı", "Çankırı", 2, "Merkez|Ilgaz|Çerkeş"},
    {"Çorum", "Çorum", 5, "Merkez|Sungurlu|Osmancık|İskilip"},
    {"Denizli", "Denizli", 10, "Pamukkale|Merkezefendi|Çivril|Acıpayam|Tavas"},
    {"Diyarbakır", "Diyarbakır", 18, "Bağlar|Kayapınar|Sur|Yenişehir|Bismil|Ergani|Silvan|Çınar"},
    {"Edirne", "Edirne", 4, "Merkez|Keşan|Uzunköprü|İpsala"},
    {"Elazığ", "Elazığ", 6, "Merkez|Kovancılar|Karakoçan|Palu"},
    {"Erzincan", "Erzincan", 2, "Merkez|Tercan|Üzümlü|Refahiye"},
    {"Erzurum", "Erzurum", 8, "Yakutiye|Palandöken|Aziziye|Horasan|Oltu|Hınıs"},
    {"Eskişehir", "Eskişehir", 9, "Odunpazarı|Tepebaşı|Sivrihisar"},
    {"Gaziantep", "Gaziantep", 21, "Şahinbey|Şehitkamil|Nizip|İslahiye|Oğuzeli"},
    {"Giresun", "Giresun", 4, "Merkez|Bulancak|Espiye|Görele|Tirebolu"},
    {"Gümüşhane", "Gümüşhane", 1, "Merkez|Kelkit|Şiran"},
    {"Hakkari", "Hakkari", 3, "Merkez|Yüksekova|Şemdinli|Çukurca"},
    {"Hatay", "Hatay", 16, "Antakya|İskenderun|Defne|Dörtyol|Reyhanlı|Kırıkhan"},
    {"Isparta", "Isparta", 4, "Merkez|Yalvaç|Eğirdir|Şarkikaraağaç=Ş.Karaağaç"},
    {"Mersin", "Mersin", 19, "Akdeniz|Mezitli|Toroslar|Yenişehir|Tarsus|Erdemli|Silifke"},
    {"İstanbul", "İstanbul", 156,
     "Fatih|Beyoğlu|Kadıköy|Üsküdar|Bağcılar|Esenyurt|Küçükçekmece|Bahçelievler|Ümraniye|"
     "Pendik|Sultangazi|Gaziosmanpaşa=G.O.Paşa|Kartal|Zeytinburnu|Sarıyer|Beşiktaş|Şişli|"
     "Avcılar|Esenler|Bayrampaşa|Eyüpsultan|Maltepe|Sultanbeyli|Büyükçekmece|Silivri|Tuzla|"
     "Çatalca"},
    {"İzmir", "İzmir", 44,
     "Konak|Karşıyaka|Bornova|Buca|Çiğli|Karabağlar|Bayraklı|Menemen|Torbalı|Ödemiş|Bergama|"
     "Tire"},
    {"Kars", "Kars", 3, "Merkez|Sarıkamış|Kağızman"},
    {"Kastamonu", "Kastamonu", 4, "Merkez|Tosya|Taşköprü|İnebolu"},
    {"Kayseri", "Kayseri", 14, "Melikgazi|Kocasinan|Talas|Develi"},
    {"Kırklareli", "Kırklareli", 4, "Merkez|Lüleburgaz|Babaeski|Vize"},
    {"Kırşehir", "Kırşehir", 2, "Merkez|Kaman|Mucur"},
    {"Kocaeli", "Kocaeli", 20, "İzmit|Gebze|Darıca|Körfez|Gölcük|Derince|Kartepe"},
    {"Konya", "Konya", 23, "Selçuklu|Meram|Karatay|Ereğli|Akşehir|Beyşehir|Seydişehir|Cihanbeyli"},
    {"Kütahya", "Kütahya", 6, "Merkez|Tavşanlı|Simav|Gediz"},
    {"Malatya", "Malatya", 8, "Battalgazi|Yeşilyurt|Doğanşehir|Darende"},
    {"Manisa", "Manisa", 14, "Şehzadeler|Yunusemre|Akhisar|Turgutlu|Salihli|Soma"},
    {"Kahramanmaraş", "K.Maraş", 12, "Onikişubat|Dulkadiroğlu|Elbistan|Afşin|Pazarcık"},
    {"Mardin", "Mardin", 9, "Artuklu|Kızıltepe|Midyat|Nusaybin"},
    {"Muğla", "Muğla", 10, "Menteşe|Bodrum|Fethiye|Milas|Marmaris|Dalaman"},
    {"Muş", "Muş", 4, "Merkez|Bulanık|Malazgirt|Varto"},
    {"Nevşehir", "Nevşehir", 3, "Merkez|Ürgüp|Avanos"},
    {"Niğde", "Niğde", 4, "Merkez|Bor|Ulukışla"},
    {"Ordu", "Ordu", 8, "Altınordu|Ünye|Fatsa|Perşembe"},
    {"Rize", "Rize", 3, "Merkez|Çayeli|Ardeşen|Pazar"},
    {"Sakarya", "Sakarya", 11, "Adapazarı|Serdivan|Akyazı|Hendek|Karasu"},
    {"Samsun", "Samsun", 14, "İlkadım|Atakum|Canik|Bafra|Çarşamba|Vezirköprü"},
    {"Siirt", "Siirt", 3, "Merkez|Kurtalan|Pervari"},
    {"Sinop", "Sinop", 2, "Merkez|Boyabat|Gerze"},
    {"Sivas", "Sivas", 6, "Merkez|Şarkışla|Suşehri|Zara|Yıldızeli"},
    {"Tekirdağ", "Tekirdağ", 11, "Süleymanpaşa|Çorlu|Çerkezköy|Kapaklı|Malkara"},
    {"Tokat", "Tokat", 6, "Merkez|Erbaa|Turhal|Niksar|Zile"},
    {"Trabzon", "Trabzon", 8, "Ortahisar|Akçaabat|Of|Araklı|Yomra|Vakfıkebir"},
    {"Tunceli", "Tunceli", 1, "Merkez|Pertek|Ovacık"},
    {"Şanlıurfa", "Şanlıurfa", 22,
     "Eyyübiye|Haliliye|Karaköprü|Siverek|Viranşehir|Suruç|Birecik|Akçakale"},
    {"Uşak", "Uşak", 4, "Merkez|Banaz|Eşme"},
    {"Van", "Van", 11, "İpekyolu|Tuşba|Edremit|Erciş|Özalp|Başkale"},
    {"Yozgat", "Yozgat", 4, "Merkez|Sorgun|Yerköy|Boğazlıyan"},
    {"Zonguldak", "Zonguldak", 6, "Merkez|Ereğli|Çaycuma|Devrek"},
    {"Aksaray", "Aksaray", 4, "Merkez|Ortaköy|Eskil"},
    {"Bayburt", "Bayburt", 1, "Merkez|Demirözü"},
    {"Karaman", "Karaman", 3, "Merkez|Ermenek"},
    {"Kırıkkale", "Kırıkkale", 3, "Merkez|Keskin|Yahşihan"},
    {"Batman", "Batman", 6, "Merkez|Kozluk|Beşiri|Sason"},
    {"Şırnak", "Şırnak", 6, "Merkez|Cizre|Silopi|İdil"},
    {"Bartın", "Bartın", 2, "Merkez|Amasra"},
    {"Ardahan", "Ardahan", 1, "Merkez|Göle|Posof"},
    {"Iğdır", "Iğdır", 2, "Merkez|Tuzluca|Aralık"},
    {"Yalova", "Yalova", 3, "Merkez|Çınarcık|Altınova"},
    {"Karabük", "Karabük", 3, "Merkez|Safranbolu|Eskipazar"},
    {"Kilis", "Kilis", 1, "Merkez|Elbeyli"},
    {"Osmaniye", "Osmaniye", 5, "Merkez|Kadirli|Düziçi"},
    {"Düzce", "Düzce", 4, "Merkez|Akçakoca|Yığılca"},
};

// The provinces that had a state security court.
const char* const kSecurityCourtProvinces[] = {"Adana",    "Ankara", "Diyarbakır", "Erzurum",
                                               "İstanbul", "İzmir",  "Kayseri",    "Konya",
                                               "Malatya",  "Van"};

// The entries are bare names, and prepare() appends " Mah." to them: "Cumhuriyet" is stored as
// "Cumhuriyet Mah.". The list is not tied to a province, so a name can turn up in any district.
const Weighted kNeighbourhoods[] = {
    {"Cumhuriyet", 8},  {"Atatürk", 8},        {"Fatih", 6},
    {"Yavuz Selim", 3}, {"Mimar Sinan", 3},    {"Barbaros", 4},
    {"Hürriyet", 5},    {"İstiklal", 5},       {"Gazi", 4},
    {"Merkez", 6},      {"Kocatepe", 3},       {"Bahçelievler", 4},
    {"Yenimahalle", 3}, {"İnönü", 5},          {"Zafer", 4},
    {"Kurtuluş", 4},    {"Beyazıt", 2},        {"Çamlıca", 3},
    {"Esentepe", 3},    {"Güzelyalı", 2},      {"Kazım Karabekir", 2},
    {"Mevlana", 3},     {"Yunus Emre", 4},     {"Selçuklu", 2},
    {"Şehitler", 3},    {"Sakarya", 3},        {"Karşıyaka", 3},
    {"Hacı Bayram", 2}, {"Ulubatlı Hasan", 2}, {"Kuyubaşı", 2},
    {"Bağlarbaşı", 3},  {"Çarşı", 3},          {"Yenidoğan", 3},
    {"Güneşli", 2},     {"Köprübaşı", 2},      {"Eski Cami", 2},
    {"Namık Kemal", 2}, {"Mehmet Akif", 3},    {"Aşağı", 2},
    {"Yukarı", 2},      {"Osmangazi", 2},      {"Orhangazi", 2},
    {"Sümer", 2},       {"Yeşiltepe", 2},      {"Pınarbaşı", 2},
    {"Hastane", 2},     {"İstasyon", 3},       {"Şirinevler", 2},
    {"Ülkü", 2},        {"Çiftlik", 2},
};

// Entries that end in "köy" are stored unchanged and the rest get " Köyü": "Yeniköy" stays,
// "Akpınar" becomes "Akpınar Köyü".
const Weighted kVillages[] = {
    {"Yeşilköy", 3},     {"Karaköy", 3},   {"Yeniköy", 4},  {"Dereköy", 3},     {"Ortaköy", 3},
    {"Akpınar", 4},      {"Karapınar", 3}, {"Sarıkaya", 3}, {"Kızılcaören", 2}, {"Gökçeören", 2},
    {"Çamlıbel", 2},     {"Yeşilyurt", 3}, {"Çayırlı", 2},  {"Kayalı", 2},      {"Bahçeli", 2},
    {"Kocaköy", 2},      {"Taşlıca", 2},   {"Kuzuören", 1}, {"Aşağıköy", 2},    {"Yukarıköy", 2},
    {"Pınarbaşı", 2},    {"Çeşmeli", 2},   {"Alaca", 1},    {"Kavaklı", 2},     {"Söğütlü", 2},
    {"Değirmendere", 2}, {"Ağıllı", 1},    {"Üçpınar", 2},  {"Gölcük", 2},      {"Karacaören", 1},
    {"Çukurköy", 1},     {"Ilıca", 2},     {"Işıklar", 1},  {"Ömerli", 1},      {"Şeyhli", 1},
    {"Güneyköy", 1},     {"Doğanca", 1},   {"Kırköy", 1},   {"Elmalı", 2},      {"Armutlu", 2},
};

// In prepare() the name and weight go into the pool Data::crimes and the last two members into
// crimeInfo, under the same index.
struct CrimeDef {
    const char* name;
    int weight;
    int organisation;  // how often such a file names an organisation, per mille
    bool terror;       // the organisation is a terrorist one rather than a gang
};

// The organisation figure works per offence: 970 for "Silahlı Örgüt Üyeliği" names one in 97 files
// of 100, and 0 for "Hakaret" in none. commonCrimeNames() returns the names in this order.
const CrimeDef kCrimes[] = {
    {"Hırsızlık", 120, 60, false},
    {"Nitelikli Hırsızlık", 50, 120, false},
    {"Kasten Yaralama", 80, 40, false},
    {"Kasten Öldürme", 25, 120, false},
    {"Kasten Öldürmeye Teşebbüs", 15, 120, false},
    {"Taksirle Öldürme", 8, 0, false},
    {"Yağma", 40, 150, false},
    {"Nitelikli Yağma", 15, 450, false},
    {"Dolandırıcılık", 60, 120, false},
    {"Nitelikli Dolandırıcılık", 20, 300, false},
    {"Bilişim Yoluyla Dolandırıcılık", 15, 450, false},
    {"Uyuşturucu Ticareti", 50, 550, false},
    {"Uyuşturucu Kullanma", 25, 40, false},
    {"Silahlı Örgüt Üyeliği", 30, 970, true},
    {"Terör Örgütü Propagandası", 15, 920, true},
    {"Suç İşlemek Amacıyla Örgüt Kurma", 10, 950, false},
    {"Resmi Belgede Sahtecilik", 30, 120, false},
    {"Özel Belgede Sahtecilik", 10, 40, false},
    {"Parada Sahtecilik", 8, 350, false},
    {"Kaçakçılık", 30, 450, false},
    {"Göçmen Kaçakçılığı", 12, 600, false},
    {"Tarihi Eser Kaçakçılığı", 4, 450, false},
    {"Rüşvet", 8, 60, false},
    {"Zimmet", 8, 20, false},
    {"İrtikap", 3, 20, false},
    {"Görevi Kötüye Kullanma", 10, 20, false},
    {"Cinsel Saldırı", 12, 0, false},
    {"Çocukların Cinsel İstismarı", 10, 0, false},
    {"Kişiyi Hürriyetinden Yoksun Kılma", 12, 250, false},
    {"Tehdit", 50, 60, false},
    {"Şantaj", 8, 150, false},
    {"Mala Zarar Verme", 40, 40, false},
    {"Konut Dokunulmazlığını İhlal", 15, 20, false},
    {"Güveni Kötüye Kullanma", 10, 20, false},
    {"Hakaret", 20, 0, false},
    {"Ruhsatsız Silah Taşıma", 25, 200, false},
    {"Karşılıksız Çek Keşide Etme", 25, 20, false},
    {"Yoklama Kaçağı", 20, 0, false},
    {"Trafik Güvenliğini Tehlikeye Sokma", 15, 0, false},
    {"Kumar Oynatma", 6, 250, false},
    {"Fuhuşa Aracılık", 5, 400, false},
    {"Görevi Yaptırmamak İçin Direnme", 15, 150, false},
    {"Suçluyu Kayırma", 6, 300, false},
    {"Hükümlü veya Tutuklunun Kaçması", 6, 200, false},
    {"Hileli İflas", 3, 0, false},
    {"Orman Kanununa Muhalefet", 8, 0, false},
};

const Weighted kTerrorOrganisations[] = {
    {"PKK/KONGRA-GEL", 30}, {"PKK/KCK", 12}, {"DHKP/C", 10},
    {"TKP/ML-TİKKO", 8},    {"MLKP", 6},     {"Hizbullah", 8},
    {"El Kaide", 4},        {"DEAŞ", 8},     {"FETÖ/PDY", 10},
    {"İBDA/C", 3},          {"MKP", 3},      {"TKEP/L", 2},
};

// prepare() adds the family gangs to the same pool with weight 1 each. The entries here hold 11
// slots and the 20 families hold 20, so about two gangs in three carry a family name.
const Weighted kGangs[] = {
    {"Karadeniz Çetesi", 2},    {"Sahil Grubu Suç Örgütü", 2}, {"Kara Akrep Suç Örgütü", 1},
    {"Kuzey Yakası Çetesi", 1}, {"Doğu Hattı Grubu", 1},       {"Demir Yumruk Çetesi", 1},
    {"Boğaz Grubu", 1},         {"Gece Kartalları Çetesi", 1}, {"Sınır Boyu Grubu", 1},
};

// Bare surnames, given their plural suffix and title in prepare(): "Keskin" becomes "Keskinler Suç
// Örgütü".
const char* const kGangFamilies[] = {"Kılıç",    "Keskin",  "Kocabaş",  "Yavuz", "Polat",
                                     "Karakuş",  "Çakır",   "Kaplan",   "Duman", "Tosun",
                                     "Kahraman", "Karataş", "Şimşek",   "Aslan", "Turan",
                                     "Çolak",    "Tekin",   "Gündoğdu", "Ünal",  "Özbek"};

// The weights add up to 108, of which the last three kinds hold 30, so about 28% of the warrants
// follow a conviction.
const Weighted kWarrantKinds[] = {
    {"Yakalama Kararı", 30},      {"Gıyabi Tutuklama", 15}, {"Yakalama Emri", 10},
    {"Yakalama Müzekkeresi", 10}, {"Tutuklama Kararı", 8},  {"Zorla Getirme", 5},
    {"Mahkumiyet İlamı", 15},     {"Firari Hükümlü", 8},    {"İnfaz Müzekkeresi", 7},
};
// Index 6 is "Mahkumiyet İlamı". next() compares the drawn index with this to choose between a 92%
// and a 5% chance of a sentence, so inserting or removing an entry before it calls for a new
// value.
constexpr std::size_t kFirstConvictionKind = 6;  // the kinds from here on follow a sentence

// The weights add up to 100 and read as percentages: six slips in ten say "Aranma".
const Weighted kSlipReasons[] = {
    {"Aranma", 60},    {"Tespit", 15}, {"Yakalama", 8}, {"Düzeltme", 6},
    {"Değişiklik", 5}, {"İptal", 4},   {"Ek Bilgi", 2},
};

// Picked without regard to the rest of the record, so a remark that someone was caught can stand
// beside an empty Tutuklanmatarihi.
const Weighted kRemarks[] = {
    {"Adresinde bulunamadı", 8},
    {"Yurt dışında olduğu değerlendiriliyor", 4},
    {"Firari", 6},
    {"Kimlik bilgileri nüfus kaydı ile teyit edildi", 3},
    {"Kırmızı bültenle aranıyor", 2},
    {"Hakkında başka kayıtlar da mevcut", 4},
    {"Ailesinin yanına gelebileceği bildirildi", 3},
    {"Müzekkere aslı dosyasında", 3},
    {"Eşkali: uzun boylu, esmer, bıyıklı", 2},
    {"Eşkali: orta boylu, kumral", 2},
    {"Sağ kolunda dövme var", 1},
    {"Silahlı olabilir, dikkatli olunmalı", 2},
    {"İstanbul'da inşaatlarda çalıştığı öğrenildi", 2},
    {"Mevsimlik işçi olarak gidip geliyor", 2},
    {"Sahte kimlik kullanıyor olabilir", 2},
    {"Araç plakası dosyasında kayıtlı", 1},
    {"Köyüne geldiği duyum alındı", 2},
    {"Askerlik şubesine bildirildi", 2},
    {"Kayıt ilgili makamdan teyit edildi", 3},
    {"Muhbir bilgisi, teyit edilmedi", 1},
    {"Ölüm kaydı araştırılıyor", 1},
    {"Tahliye edildi, kayıt kapatılacak", 2},
    {"Yakalandı, ilgili makama teslim edildi", 3},
    {"Benzer isimli şahısla karıştırılmamalı", 2},
    {"Adres değişikliği nüfusa bildirilmemiş", 2},
};

// Nine records in ten get a colour, so the share of "Sarı" over all records is 0.9 times 35%, or
// 31.5%.
const Weighted kColours[] = {{"Sarı", 35}, {"Mavi", 25}, {"Turuncu", 20}, {"Beyaz", 20}};

// prepareOperators() goes through these in a cycle, so with 48 clerks the first eight ranks come
// up five times and the last two four times.
const char* const kRanks[] = {"Uzm.Çvş.",    "J.Kd.Çvş.", "J.Astsb.Çvş.", "Kd.Çvş.",   "Çvş.",
                              "Astsb.Bçvş.", "J.Bşçvş.",  "Uzm.J.",       "J.Asb.Kd.", "Mmr."};

// ---------------------------------------------------------------------------------------------
// The prepared tables

struct District {
    QString name;       // as written in full, for the 20-character fields
    QString shortName;  // within the 12 characters of Ilce
    QString place;      // as a birthplace: the province's name for its central district
};

// Built by prepareProvinces() and not changed afterwards. The districts must not be empty, because
// next() draws an index into them, and their order counts, since earlier ones come up more often.
struct Province {
    QString name;       // full name, at most 20 characters
    QString shortName;  // at most 12 characters
    std::vector<District> districts;
    Pool authorities;
};

// What next() still needs of a CrimeDef once the name and weight are in the pool.
struct Crime {
    int organisation;
    bool terror;
};

// Where the fields this generator fills are; Sno, Kod and Tahyapan stay null.
struct FieldIndex {
    // Positions in the record table, found by name once in prepareFields(), so that next()
    // compares no strings and the table can be reordered without touching this code.
    int soyadi, adi, babaadi, anaadi, dtarih, dyeri, il, ilce, mah, sucu, makam, kno, hno, cno,
        shno, orgutu, sucyeri, suctarihi, muzekcinsi, tarih, no, gkil, gkilce, yil, fisno,
        fisnedeni, dosyano, fistarihi, cetvelsira, takipno, csteslimtarihi, csteslimno,
        tutuklanmatarihi, cezakarari, dusunceler, renk, tckimlikno, vergirop, tasgor, kizSayadi,
        sucilce, sucmah;
    // Tckimlik1 to Tckimlik9 in order, then Tckimlik0 as the tenth. next() fills at most the first
    // four.
    int coDefendants[10];
};

// The largest index drawn in next() is 1 + 9998 = 9999, and years such as 2026 are looked up in
// the same list, so a smaller limit would break these lookups.
constexpr int kMaxNumber = 10000;

// What next() reads besides the engine: field positions, word pools and date limits. prepare()
// fills it once and data() hands it out as const, so generators can share it.
struct Data {
    std::size_t fieldCount = 0;
    std::uint64_t allFields = 0;  // one bit per field
    std::vector<int> sizes;       // per field, characters; 0 for fields that are no text
    FieldIndex at{};

    Pool surnames;
    std::vector<QString> upperSurnames;  // parallel to surnames
    Pool maleNames;
    Pool femaleNames;
    // An index drawn from either of the two pools below finds its province here.
    std::vector<Province> provinces;
    Pool provinceByPopulation;  // where offences are committed and warrants issued
    Pool provinceByOrigin;      // where people are registered and born: flatter
    Pool neighbourhoods;
    Pool villages;
    Pool crimes;
    std::vector<Crime> crimeInfo;  // parallel to crimes
    Pool terrorOrganisations;
    Pool gangs;
    Pool warrantKinds;
    Pool sentences;
    Pool slipReasons;
    Pool remarks;
    Pool colours;
    // A plain list rather than a Pool: each clerk is equally likely.
    std::vector<QString> operators;
    std::vector<QString> numbers;                        // "0" ... "9999"
    std::vector<QString> serials;                        // "0000" ... "9999"
    qint64 firstBirth = 0, lastBirth = 0, lastDate = 0;  // Julian days
};

// A linear search by exact name. A name the table lacks ends the program through qFatal() while
// the tables are being built, before any record is written, so the return after it is not reached.
int fieldIndex(const FieldDefs& fields, const char* name) {
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (fields[i].name == QLatin1String(name)) return static_cast<int>(i);
    qFatal("DemoData: the record table has no field %s", name);
    return -1;
}

// Takes the field count, text sizes and positions from the table definition. A column added there
// without a line here gets its bit in allFields and is therefore left null by finish().
void prepareFields(Data& d) {
    const FieldDefs& fields = tables::recordFields();
    d.fieldCount = fields.size();
    if (d.fieldCount > 64)
        qFatal("DemoData: %zu fields do not fit the writer's mask", d.fieldCount);
    // Shifting a 64-bit value by 64 is undefined in C++, hence the separate case for a full table.
    // Otherwise three fields give (1 << 3) - 1 = 7, which is three bits set.
    d.allFields = d.fieldCount == 64 ? ~std::uint64_t(0) : (std::uint64_t(1) << d.fieldCount) - 1;
    // The 0 of a field that is no text acts as a limit like any other: RecordWriter::text() on
    // such a field would cut the text to nothing.
    for (const FieldDef& f : fields) d.sizes.push_back(f.kind == FieldKind::String ? f.size : 0);
    FieldIndex& a = d.at;
    auto index = [&](const char* name) { return fieldIndex(fields, name); };
    a.soyadi = index("Soyadi");
    a.adi = index("Adi");
    a.babaadi = index("Babaadi");
    a.anaadi = index("Anaadi");
    a.dtarih = index("Dtarih");
    a.dyeri = index("Dyeri");
    a.il = index("Il");
    a.ilce = index("Ilce");
    a.mah = index("Mah");
    a.sucu = index("Sucu");
    a.makam = index("Makam");
    a.kno = index("Kno");
    a.hno = index("Hno");
    a.cno = index("Cno");
    a.shno = index("Shno");
    a.orgutu = index("Orgutu");
    a.sucyeri = index("Sucyeri");
    a.suctarihi = index("Suctarihi");
    a.muzekcinsi = index("Muzekcinsi");
    a.tarih = index("Tarih");
    a.no = index("No");
    a.gkil = index("Gkil");
    a.gkilce = index("Gkilce");
    a.yil = index("Yil");
    a.fisno = index("Fisno");
    a.fisnedeni = index("Fisnedeni");
    a.dosyano = index("Dosyano");
    a.fistarihi = index("Fistarihi");
    a.cetvelsira = index("Cetvelsira");
    a.takipno = index("Takipno");
    a.csteslimtarihi = index("Csteslimtarihi");
    a.csteslimno = index("Csteslimno");
    a.tutuklanmatarihi = index("Tutuklanmatarihi");
    a.cezakarari = index("Cezakarari");
    a.dusunceler = index("Dusunceler");
    a.renk = index("Renk");
    a.tckimlikno = index("Tckimlikno");
    a.vergirop = index("Vergirop");
    a.tasgor = index("Tasgor");
    a.kizSayadi = index("KizSayadi");
    a.sucilce = index("Sucilce");
    a.sucmah = index("Sucmah");
    // The tenth column ends in 0, so the names cannot be put together from a counter running from
    // 1 to 10.
    const char* const coDefendants[] = {"Tckimlik1", "Tckimlik2", "Tckimlik3", "Tckimlik4",
                                        "Tckimlik5", "Tckimlik6", "Tckimlik7", "Tckimlik8",
                                        "Tckimlik9", "Tckimlik0"};
    for (int i = 0; i < 10; ++i) a.coDefendants[i] = index(coDefendants[i]);
}

// "Ankara C.Başsavcılığı" does not fit in 20 characters; take the first form that does.
QString firstThatFits(std::initializer_list<QString> forms, int size) {
    // The forms are tried in the order given, so they have to go from the fullest to the shortest.
    // "Ankara C.Başsavcılığı" has 21 characters and fails a limit of 20; "Ankara C.Savcılığı" has
    // 18 and is taken.
    for (const QString& form : forms)
        if (form.size() <= size) return form;
    // If nothing fits, the fullest form is cut. The list must hold at least one form, as its first
    // element is read here.
    return cut(*forms.begin(), size);
}

// Fills the pool from which next() draws Makam. The names and districts of p must be set
// beforehand. The chief prosecutor keeps a weight of 8 everywhere, while a larger province adds
// more courts, so its warrants spread over more issuers.
void prepareAuthorities(Province& p, bool securityCourt, int weight) {
    constexpr int kSize = 20;
    const QString& n = p.shortName;
    const QString space = QStringLiteral(" ");
    p.authorities.add(
        firstThatFits({n + utf8(" C.Başsavcılığı"), n + utf8(" C.Savcılığı"), n + utf8(" CBS")},
                      kSize),
        8);
    // Integer division: a weight of 3 gives 1 court, 57 gives 1 + 7 = 8, and 156 gives 20, held to
    // 9. The upper limit also keeps the number to one digit, so the text lengths below do not
    // depend on k.
    const int courts = std::clamp(1 + weight / 8, 1, 9);
    for (int k = 1; k <= courts; ++k) {
        const QString number = QString::number(k);
        // A single court carries no number: "Kars Ağır Ceza" as against "Ankara 3.Ağır Ceza".
        if (courts == 1) {
            p.authorities.add(firstThatFits({n + utf8(" Ağır Ceza"), n + utf8(" ACM")}, kSize), 4);
            p.authorities.add(
                firstThatFits({n + utf8(" Asliye Ceza"), n + utf8(" Asl.Ceza")}, kSize), 3);
        } else {
            p.authorities.add(firstThatFits({n + space + number + utf8(".Ağır Ceza"),
                                             n + space + number + utf8(".ACM")},
                                            kSize),
                              3);
            // "Ankara 3.Asliye Ceza" fits with exactly 20 characters. İstanbul needs "3.Asl.Ceza"
            // and comes to 19, and Diyarbakır gets "3.ASCM" because even the middle form would
            // make 21.
            p.authorities.add(firstThatFits({n + space + number + utf8(".Asliye Ceza"),
                                             n + space + number + utf8(".Asl.Ceza"),
                                             n + space + number + utf8(".ASCM")},
                                            kSize),
                              2);
        }
    }
    // With one form there is no fallback but cutting. These two titles take 10 characters with
    // their space, and the longest short names, such as Diyarbakır, have 10, so they just fit; a
    // longer short name would lose the end of the title.
    p.authorities.add(firstThatFits({n + utf8(" Sulh Ceza")}, kSize), 2);
    p.authorities.add(firstThatFits({n + utf8(" İcra Ceza")}, kSize), 1);
    if (securityCourt) {
        // Among the security court provinces, those of weight 40 and up (Ankara, İstanbul and
        // İzmir) get four numbered courts of weight 1; the others get a single one of weight 2.
        if (weight >= 40) {
            for (int k = 1; k <= 4; ++k)
                p.authorities.add(
                    firstThatFits({n + space + QString::number(k) + utf8(" Nolu DGM")}, kSize), 1);
        } else {
            p.authorities.add(firstThatFits({n + utf8(" DGM")}, kSize), 2);
        }
    }
    for (const District& district : p.districts) {
        // The central district is covered by the province's own prosecutor, added above.
        if (district.name == QLatin1String("Merkez") || district.name == p.name) continue;
        const QString office = district.name + utf8(" C.Savcılığı");
        // The title takes 12 of the 20 characters, which leaves 8 for the district: "Çukurova"
        // gets an office, while "Doğubayazıt" is left out rather than cut.
        if (office.size() <= kSize) p.authorities.add(office, 1);
    }
}

void prepareProvinces(Data& d) {
    // The provinces and the two pools grow together, once per pass, so that one index serves all
    // three. Skipping an addition to one of them would pair a name with another province's
    // districts.
    for (const ProvinceDef& def : kProvinces) {
        Province p;
        p.name = keep(cut(utf8(def.name), 20));
        p.shortName = keep(cut(utf8(def.shortName), 12));
        for (const QString& entry : utf8(def.districts).split(QLatin1Char('|'))) {
            District district;
            // "Gaziosmanpaşa=G.O.Paşa" gives the full name from the left and the short one from
            // the right. Without an equals sign indexOf() returns -1 and both take the whole
            // entry.
            const qsizetype equals = entry.indexOf(QLatin1Char('='));
            district.name = keep(cut(equals < 0 ? entry : entry.left(equals), 20));
            district.shortName = keep(cut(equals < 0 ? entry : entry.mid(equals + 1), 12));
            // "Merkez" alone would say nothing as a birthplace, so the central district of Kars
            // becomes "Kars". This reads p.name, which therefore has to be set before the loop.
            district.place = district.name == QLatin1String("Merkez") ? p.name : district.name;
            p.districts.push_back(district);
        }
        bool securityCourt = false;
        // Compared with the full name, not the short form. A spelling that matches no province
        // raises no error; the province is then left without such a court.
        for (const char* name : kSecurityCourtProvinces)
            if (p.name == utf8(name)) securityCourt = true;
        prepareAuthorities(p, securityCourt, def.weight);
        d.provinceByPopulation.add(p.name, def.weight);
        // Flattens the spread: İstanbul at 156 gets 55 and Bayburt at 1 gets 3, so the ratio
        // between them falls from 156 to about 18.
        d.provinceByOrigin.add(p.name, def.weight / 3 + 3);
        // p is moved from here, so this stays the last use of it.
        d.provinces.push_back(std::move(p));
    }
}

// Builds the texts by combining years and months, as in "2 yıl 6 ay hapis", with weights that fall
// as the sentence grows. A few fixed texts that do not follow the pattern are added at the end.
void prepareSentences(Pool& sentences) {
    const int months[] = {0, 1, 2, 3, 4, 5, 6, 8, 10};
    for (int years = 0; years <= 30; ++years) {
        for (int month : months) {
            if (years == 0 && month == 0) continue;
            // Beyond 12 years whole and half years alone are kept: 14 years 6 months exists, 14
            // years 3 months does not.
            if (years > 12 && month != 0 && month != 6) continue;
            QString text;
            if (years > 0) text += QString::number(years) + utf8(" yıl ");
            if (month > 0) text += QString::number(month) + utf8(" ay ");
            // The weight is 8 up to 3 years, 5 up to 8, 2 up to 15 and 1 beyond. It applies to
            // each month entry, so two years holds nine entries of 8, or 72 slots, before the
            // variants below.
            const int weight = years <= 3 ? 8 : years <= 8 ? 5 : years <= 15 ? 2 : 1;
            sentences.add(text + utf8("hapis"), weight);
            // The penal code before 2005 still had heavy imprisonment.
            if (years >= 1) sentences.add(text + utf8("ağır hapis"), std::max(weight / 3, 1));
            // Short sentences also come with a fine. The weight is 8 throughout this range, so
            // each of these entries gets 2.
            if (years <= 3)
                sentences.add(text + utf8("hapis ve adli para cezası"), std::max(weight / 4, 1));
        }
    }
    sentences.add(utf8("Müebbet hapis"), 6);
    sentences.add(utf8("Ağırlaştırılmış müebbet hapis"), 3);
    sentences.add(utf8("1 yıl 8 ay hapis, 2.000 TL adli para"), 2);
    sentences.add(utf8("3.000 TL adli para (hapse çevrildi)"), 1);
}

void prepareOperators(Data& d) {
    // The few clerks who keep the register, each with a rank and a name.
    constexpr int kOperators = 48;
    // The indexes advance by fixed steps and are not drawn, so the clerks are the same for each
    // seed and take nothing from the engine.
    std::size_t given = 0, family = 0;
    for (int i = 0; i < kOperators; ++i) {
        // Clerks 3, 10, 17 and so on up to 45 are women: seven of the 48.
        const bool woman = i % 7 == 3;
        const Pool& names = woman ? d.femaleNames : d.maleNames;
        // The steps of 17 and 29 scatter the names over the lists, and the remainder wraps them
        // round. The first clerk takes given name 17 and surname 29. With an empty pool this would
        // divide by zero, so the names have to be added before this function runs.
        given = (given + 17) % names.size();
        family = (family + 29) % d.surnames.size();
        const QString rank = utf8(kRanks[i % std::size(kRanks)]);
        QString text =
            rank + QLatin1Char(' ') + names.at(given) + QLatin1Char(' ') + d.surnames.at(family);
        // Over 30 characters the surname is dropped instead of being cut in the middle. The cut
        // below then matters only if rank and given name are too long by themselves.
        if (text.size() > 30) text = rank + QLatin1Char(' ') + names.at(given);
        d.operators.push_back(keep(cut(text, 30)));
    }
}

// The order counts in two places: upperSurnames is made from the surnames, and the clerks need the
// surnames and both lists of given names. Nothing here draws from an engine, so the tables do not
// depend on a seed.
Data prepare() {
    Data d;
    prepareFields(d);
    d.surnames.add(kSurnames);
    // The upper-case forms are made in pool order, so an index from pickIndex() serves both lists.
    for (std::size_t i = 0; i < d.surnames.size(); ++i)
        d.upperSurnames.push_back(keep(turkishUpper(d.surnames.at(i))));
    d.maleNames.add(kMaleNames);
    d.femaleNames.add(kFemaleNames);
    prepareProvinces(d);
    for (const Weighted& n : kNeighbourhoods)
        d.neighbourhoods.add(utf8(n.text) + utf8(" Mah."), n.weight);
    for (const Weighted& v : kVillages) {
        const QString name = utf8(v.text);
        // Compound names ending in -köy stand alone; the others are written "X Köyü".
        d.villages.add(name.endsWith(utf8("köy")) ? name : name + utf8(" Köyü"), v.weight);
    }
    for (const CrimeDef& c : kCrimes) {
        // Cut to 40 as in commonCrimeNames(), so both give the same text. crimeInfo grows in the
        // same pass to keep the indexes equal.
        d.crimes.add(cut(utf8(c.name), 40), c.weight);
        d.crimeInfo.push_back({c.organisation, c.terror});
    }
    d.terrorOrganisations.add(kTerrorOrganisations);
    d.gangs.add(kGangs);
    // Gangs named after a family, as the press calls them: "Kılıçlar Suç Örgütü".
    for (const char* name : kGangFamilies) {
        const QString family = utf8(name);
        d.gangs.add(cut(family + pluralSuffix(family) + utf8(" Suç Örgütü"), 30), 1);
    }
    d.warrantKinds.add(kWarrantKinds);
    prepareSentences(d.sentences);
    d.slipReasons.add(kSlipReasons);
    d.remarks.add(kRemarks);
    d.colours.add(kColours);
    prepareOperators(d);
    d.numbers.reserve(kMaxNumber);
    d.serials.reserve(kMaxNumber);
    for (int i = 0; i < kMaxNumber; ++i) {
        // Formatting the numbers here lets a record use finished texts. The second list pads to
        // four digits: 7 is "7" in numbers and "0007" in serials.
        d.numbers.push_back(keep(QString::number(i)));
        d.serials.push_back(keep(QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0'))));
    }
    // Julian day numbers turn date arithmetic into integer arithmetic. The last birth and the last
    // date are tied together: next() needs even the latest birth to leave room for 12 years, a
    // lead of 6 more and 30 days before the end.
    d.firstBirth = QDate(1940, 1, 1).toJulianDay();
    d.lastBirth = QDate(2005, 12, 31).toJulianDay();
    d.lastDate = QDate(2026, 12, 31).toJulianDay();
    return d;
}

const Data& data() {
    // Built on the first call, so the first record pays for all the tables. The language
    // guarantees a single initialisation even if several threads arrive together. Held by a
    // pointer and not deleted, the tables stay usable while other statics are destroyed.
    static const Data* const d = new Data(prepare());
    return *d;
}

// 11 digits: nine drawn, the first not zero, then the two check digits.
double nationalId(Random& random) {
    // From 100000000 to 999999999, so one draw gives all nine digits and the leading one is at
    // least 1.
    const std::uint64_t body = 100000000u + uniform(random, 900000000u);
    int digits[11];
    std::uint64_t rest = body;
    // The remainder takes digits off the low end, so the array is filled from index 8 down and
    // digits[0] is the leading digit.
    for (int i = 8; i >= 0; --i) {
        digits[i] = static_cast<int>(rest % 10);
        rest /= 10;
    }
    const int odd = digits[0] + digits[2] + digits[4] + digits[6] + digits[8];
    const int even = digits[1] + digits[3] + digits[5] + digits[7];
    // For the digits 1 to 9 in order, odd is 25 and even is 20, so 155 gives 5. The difference can
    // be negative, and C++ keeps the sign in a remainder: odd 1 and even 36 give -29, then -9, and
    // adding 10 brings it to 1.
    digits[9] = ((odd * 7 - even) % 10 + 10) % 10;
    int sum = 0;
    for (int i = 0; i < 10; ++i) sum += digits[i];
    // In the example with the digits 1 to 9 and a check digit of 5, the ten digits add up to 50,
    // so the last one is 0.
    digits[10] = sum % 10;
    // An integer of 11 digits is far below 2^53, so a double holds it exactly. The product is
    // formed in 64 bits because it would not fit in 32.
    return static_cast<double>(body * 100 +
                               static_cast<std::uint64_t>(digits[9] * 10 + digits[10]));
}

// Writes one record into the values. A value of the same type as the one before is assigned in
// place, which spares the type machinery of QVariant; finish() empties the fields this record
// left out. Text is cut to its field's size, though the lists are made to fit.
class RecordWriter {
public:
    // One writer serves one record, since m_written starts empty and is not reset. The values must
    // already have fieldCount elements, as slot() does not check the index.
    RecordWriter(const Data& d, std::vector<QVariant>& values) : m_d(d), m_values(values) {}

    void text(int field, const QString& value) {
        const int size = m_d.sizes[static_cast<std::size_t>(field)];
        if (value.size() > size)
            slot(field).setValue(value.left(size));
        else
            slot(field).setValue(value);
    }
    // "2019/123": a year, a slash and a number, in the buffer of the value before if it has one.
    void fileNumber(int field, const QString& year, const QString& number) {
        QVariant& v = slot(field);
        // Needed when the value is null, as on the first record, because the cast below is valid
        // only for a QVariant that holds a QString.
        if (v.typeId() != QMetaType::QString) v = QVariant(QString());
        // data() separates this QVariant from copies the caller may have kept, so writing through
        // the pointer does not change their text.
        QString& s = *static_cast<QString*>(v.data());
        // Emptying by resize(0) keeps the buffer of a string that is not shared, so the appends
        // that follow need no new memory once it is large enough.
        s.resize(0);
        s.append(year).append(QLatin1Char('/')).append(number);
        s.truncate(m_d.sizes[static_cast<std::size_t>(field)]);
    }
    void date(int field, qint64 julianDay) {
        slot(field).setValue(QDate::fromJulianDay(julianDay));
    }
    void number(int field, double value) { slot(field).setValue(value); }

    void finish() {
        // The table's fields that were not written. With four fields, a mask of 1111 and a written
        // set of 0101 leave 1010, and the loop clears field 1, then field 3.
        std::uint64_t rest = m_d.allFields & ~m_written;
        while (rest != 0) {
            QVariant& v = m_values[static_cast<std::size_t>(std::countr_zero(rest))];
            if (v.isValid()) v.clear();
            // Removes the lowest set bit, the one just handled, so the loop runs once per
            // unwritten field.
            rest &= rest - 1;
        }
    }

private:
    // The writing methods all come through here, so each write is recorded; a value put into
    // m_values directly would be emptied again by finish(). The shift needs a field below 64,
    // which the count check in prepareFields() ensures.
    QVariant& slot(int field) {
        m_written |= std::uint64_t(1) << field;
        return m_values[static_cast<std::size_t>(field)];
    }

    const Data& m_d;
    std::vector<QVariant>& m_values;
    std::uint64_t m_written = 0;
};

}  // namespace

// Seeds the engine and leaves the tables to the first next(). Equal seeds give the same series of
// records, and generators do not disturb each other because each has its own engine.
DemoRecordGenerator::DemoRecordGenerator(std::uint64_t seed) : m_random(seed) {}

// Writes a complete record over the previous one in values. The parts build on each other: the
// birth date limits the offence, the offence the warrant and the warrant the slip, and the scene
// of the offence is also the likely issuer. The number of draws varies between records, so a later
// record is reached by generating those before it.
void DemoRecordGenerator::next(std::vector<QVariant>& values) {
    const Data& d = data();
    const FieldIndex& at = d.at;
    Random& r = m_random;
    // A vector that already has this size keeps its values for reuse; added elements start as
    // null.
    values.resize(d.fieldCount);
    RecordWriter w(d, values);
    const auto pickDistrict = [&r](const Province& p) -> const District& {
        // The central districts, listed first, come up more often.
        const auto n = static_cast<std::uint32_t>(p.districts.size());
        // The smaller of two draws favours low indexes: with four districts the chances are 7, 5,
        // 3 and 1 in 16. Two draws are made even for a single district.
        const std::uint32_t a = uniform(r, n);
        const std::uint32_t b = uniform(r, n);
        return p.districts[std::min(a, b)];
    };

    // The person.
    const std::size_t surname = d.surnames.pickIndex(r);
    // Two surnames in a hundred are in capitals, taken ready-made from the parallel list by the
    // same index.
    w.text(at.soyadi, chance(r, 20) ? d.upperSurnames[surname] : d.surnames.at(surname));
    const bool woman = chance(r, 180);
    // Both pools are lvalues of one type, so the conditional yields a reference and copies no
    // pool. The same holds for the villages, the gangs and the issuing province below.
    w.text(at.adi, (woman ? d.femaleNames : d.maleNames).pick(r));
    // Where a chance fails nothing is written, and finish() then makes the field null.
    if (chance(r, 950)) w.text(at.babaadi, d.maleNames.pick(r));
    if (chance(r, 920)) w.text(at.anaadi, d.femaleNames.pick(r));
    // The maiden name: for most women, and for some men the clerk wrote the mother's.
    if (chance(r, woman ? 750 : 200)) {
        // A draw of its own, independent of the surname above, so the two can coincide.
        const std::size_t maiden = d.surnames.pickIndex(r);
        w.text(at.kizSayadi, chance(r, 20) ? d.upperSurnames[maiden] : d.surnames.at(maiden));
    }
    const qint64 birthSpan = d.lastBirth - d.firstBirth + 1;
    const std::uint32_t b1 = uniform(r, static_cast<std::uint32_t>(birthSpan));
    const std::uint32_t b2 = uniform(r, static_cast<std::uint32_t>(birthSpan));
    // The mean of two draws makes the middle of the period most likely, around the turn of 1972 to
    // 1973, and the ends rare. Two draws of birthSpan - 1 give lastBirth exactly, so no birth
    // falls after it.
    const qint64 birth = d.firstBirth + (static_cast<qint64>(b1) + b2) / 2;
    w.date(at.dtarih, birth);

    // The civil registration and the birthplace.
    const Province& home = d.provinces[d.provinceByOrigin.pickIndex(r)];
    // Drawn once and kept, so that Ilce and a birthplace in the home district agree.
    const District& homeDistrict = pickDistrict(home);
    w.text(at.il, home.shortName);
    w.text(at.ilce, homeDistrict.shortName);
    w.text(at.mah, (chance(r, 550) ? d.neighbourhoods : d.villages).pick(r));
    const std::uint32_t birthplace = uniform(r, 100);
    // One draw splits the cases: 0 to 49 is the home district, 50 to 69 the home province, and 70
    // to 96 a newly drawn province, which may be the same one. From 97 on nothing is written, so
    // three records in a hundred have no birthplace.
    if (birthplace < 50) {
        w.text(at.dyeri, homeDistrict.place);
    } else if (birthplace < 70) {
        w.text(at.dyeri, home.name);
    } else if (birthplace < 97) {
        const Province& other = d.provinces[d.provinceByOrigin.pickIndex(r)];
        w.text(at.dyeri, chance(r, 500) ? other.name : pickDistrict(other).place);
    }
    // These four numbers appear together or not at all. The 1 added to each draw keeps "0" out.
    if (chance(r, 940)) {
        w.text(at.cno, d.numbers[1 + uniform(r, 400)]);
        w.text(at.hno, d.numbers[1 + uniform(r, 2500)]);
        w.text(at.shno, d.numbers[1 + uniform(r, 120)]);
        w.text(at.kno, d.numbers[1 + uniform(r, 9999)]);
    }
    // Written without a chance, so each record has an id. It is not compared with earlier ones,
    // and a repeat is possible.
    w.number(at.tckimlikno, nationalId(r));

    // The offence.
    const std::size_t crime = d.crimes.pickIndex(r);
    w.text(at.sucu, d.crimes.at(crime));
    const Crime& info = d.crimeInfo[crime];
    if (chance(r, static_cast<std::uint32_t>(info.organisation))) {
        // An offence marked as terror skips the second chance and its draw. For the others one
        // organisation in five is a terrorist one: "Uyuşturucu Ticareti" at 550 names a gang in
        // 44% of the files and a terrorist organisation in 11%.
        const bool terror = info.terror || chance(r, 200);
        w.text(at.orgutu, (terror ? d.terrorOrganisations : d.gangs).pick(r));
    }
    const Province& scene = d.provinces[d.provinceByPopulation.pickIndex(r)];
    // Full names here, unlike Il and Ilce above, which take the short ones.
    w.text(at.sucyeri, scene.name);
    w.text(at.sucilce, pickDistrict(scene).name);
    w.text(at.sucmah, (chance(r, 750) ? d.neighbourhoods : d.villages).pick(r));

    // The dates: the offence after the twelfth birthday, mostly between eighteen and forty-three,
    // then the warrant, the slip and whatever followed, none after the end of 2026. Someone born
    // at the end of 2005 still leaves almost nine years for the offence.
    const qint64 firstOffence = QDate::fromJulianDay(birth).addYears(12).toJulianDay() + 1;
    // Four in five start 2190 days later, which brings the earliest offence to about the
    // eighteenth birthday; for the rest it can follow the twelfth directly.
    const qint64 lead = chance(r, 800) ? 6 * 365 : 0;  // past the juvenile years
    // The number of days to choose from, ending 30 days before lastDate so that a warrant still
    // fits. It must stay at least 1, as it is converted to unsigned below. The latest birth with
    // the lead leaves 1067 days; a later lastBirth or an earlier lastDate eats into that.
    qint64 offenceSpan = d.lastDate - 30 - firstOffence - lead + 1;
    // In three records of four the offence falls within 25 years of the earliest day. The minimum
    // keeps the end of the period in force where fewer days are left.
    if (chance(r, 750)) offenceSpan = std::min<qint64>(offenceSpan, 25 * 365);
    const qint64 offence =
        firstOffence + lead + uniform(r, static_cast<std::uint32_t>(offenceSpan));
    w.date(at.suctarihi, offence);
    // From the day after the offence up to three years later. At least 30 days remain at this
    // point, so the range is not empty, and the highest possible draw lands on lastDate, not
    // beyond it.
    const qint64 warrant =
        offence + 1 +
        uniform(r, static_cast<std::uint32_t>(std::min<qint64>(d.lastDate - offence, 3 * 365)));
    w.date(at.tarih, warrant);
    // At least 1, since the warrant is on lastDate at the latest. With a single day left the draws
    // limited by it return 0, which puts those dates on the day of the warrant.
    const qint64 left = d.lastDate - warrant + 1;  // days from the warrant to the end, with it
    const qint64 slip =
        warrant + uniform(r, static_cast<std::uint32_t>(std::min<qint64>(left, 120)));
    w.date(at.fistarihi, slip);
    // Both years serve as indexes into numbers below, where the entry 2019 is the text "2019".
    const int warrantYear = QDate::fromJulianDay(warrant).year();
    const int slipYear = QDate::fromJulianDay(slip).year();

    // The warrant and the authority that issued it, mostly where the offence was.
    const Province& issuer =
        chance(r, 780) ? scene : d.provinces[d.provinceByPopulation.pickIndex(r)];
    // The province of the offence issues 78% of the warrants, and slightly more in effect, because
    // the free draw can return it as well.
    w.text(at.makam, issuer.authorities.pick(r));
    w.text(at.gkil, issuer.name);
    // Drawn apart from Makam, so this need not be the district whose prosecutor is named there.
    w.text(at.gkilce, pickDistrict(issuer).name);
    const std::size_t kind = d.warrantKinds.pickIndex(r);
    w.text(at.muzekcinsi, d.warrantKinds.at(kind));
    w.fileNumber(at.no, d.numbers[static_cast<std::size_t>(warrantYear)],
                 d.numbers[1 + uniform(r, 2500)]);
    // A sentence is likely for the kinds that follow a conviction and stays rare, but possible,
    // for the others.
    if (chance(r, kind >= kFirstConvictionKind ? 920 : 50))
        w.text(at.cezakarari, d.sentences.pick(r));

    // The slip of the register.
    w.text(at.yil, d.serials[1 + uniform(r, 9999)]);
    w.text(at.fisno, d.numbers[1 + uniform(r, 9999)]);
    w.text(at.fisnedeni, d.slipReasons.pick(r));
    // The year of the slip, not of the warrant: a warrant from late December can have a file
    // number of the next year.
    w.fileNumber(at.dosyano, d.numbers[static_cast<std::size_t>(slipYear)],
                 d.numbers[1 + uniform(r, 999)]);
    w.text(at.cetvelsira, d.numbers[1 + uniform(r, 999)]);
    w.text(at.takipno, d.numbers[1 + uniform(r, 9999)]);
    if (chance(r, 400)) {
        // Counted from the warrant and not from the slip, so this date can fall before Fistarihi.
        // The minimum with left keeps it from passing lastDate.
        w.date(at.csteslimtarihi,
               warrant + uniform(r, static_cast<std::uint32_t>(std::min<qint64>(left, 5 * 365))));
        // Written under the same chance as the date, so one does not appear without the other.
        w.text(at.csteslimno, d.numbers[1 + uniform(r, 9999)]);
    }
    if (chance(r, 200))
        w.date(at.tutuklanmatarihi,
               warrant + uniform(r, static_cast<std::uint32_t>(std::min<qint64>(left, 4 * 365))));
    if (chance(r, 250)) w.text(at.dusunceler, d.remarks.pick(r));
    if (chance(r, 900)) w.text(at.renk, d.colours.pick(r));
    // The two clerks are drawn separately, so one may be empty and both may be the same person.
    if (chance(r, 920))
        w.text(at.vergirop,
               d.operators[uniform(r, static_cast<std::uint32_t>(d.operators.size()))]);
    if (chance(r, 850))
        w.text(at.tasgor, d.operators[uniform(r, static_cast<std::uint32_t>(d.operators.size()))]);

    // Co-defendants, from Tckimlik1 on.
    if (chance(r, 100)) {
        // One to four ids, filled from the first column without gaps. They are not compared with
        // each other or with the record's own id.
        const std::uint32_t count = 1 + uniform(r, 4);
        for (std::uint32_t i = 0; i < count; ++i) w.number(at.coDefendants[i], nationalId(r));
    }
    // The fields skipped above still hold what an earlier record left there, such as a sentence or
    // an arrest date; without this call they would pass into the new record.
    w.finish();
}

// Reads kCrimes directly, so it works without building the tables behind data(). The names come in
// list order and without their weights, and later calls return the list made by the first.
const QStringList& commonCrimeNames() {
    static const QStringList names = [] {
        QStringList list;
        for (const CrimeDef& c : kCrimes) list.append(cut(utf8(c.name), 40));
        return list;
    }();
    return names;
}
