#pragma once
#include <QString>
#include <QStringList>

#include <bitset>
#include <concepts>
#include <memory>
#include <variant>
#include <vector>

namespace tavrin::script {

enum class ValueKind { None, Integer, Double, Boolean, Char, String, Set, Array, Record };

// One value of the script language, as scripts compute it and as registered
// routines receive and return it. Enumerations travel as their ordinals
// (Integer), sets as bits of ordinals; records and arrays are lists of
// values with value semantics (a copy is cheap and is separated on its first
// change).
class Value {
 public:
  // Sets hold ordinals 0..255 (the base types of sets are that small).
  using SetBits = std::bitset<256>;

  Value() = default;
  template <std::integral T>
    requires(!std::same_as<T, bool>)
  Value(T v) : data_(static_cast<qint64>(v)) {}
  Value(double v) : data_(v) {}
  Value(bool v) : data_(v) {}
  Value(QChar c) : data_(c.unicode()) {}
  Value(const QString& s) : data_(s) {}
  Value(const char* s) : data_(QString::fromUtf8(s)) {}
  Value(const SetBits& bits) : data_(bits) {}

  static Value Array(std::vector<Value> items);
  static Value Record(std::vector<Value> fields);
  static Value StringList(const QStringList& items);

  ValueKind Kind() const;

  // Readers; each gives the natural conversion of the other kinds where
  // there is one (an integer from a double truncates, a text from a number
  // is its decimal form) and the empty value otherwise.
  qint64 ToInteger() const;  // also a Char's code and a Boolean's 0 / 1
  double ToDouble() const;
  bool ToBoolean() const;
  QString ToString() const;
  QStringList ToStringList() const;  // the items of an array
  SetBits ToSet() const;

  // Items of an array or fields of a record; empty for other kinds.
  const std::vector<Value>& Items() const;
  // Writable items, separated from every other copy first.
  std::vector<Value>& MutableItems();

  bool operator==(const Value& other) const;

 private:
  friend class Interpreter;  // edits characters of texts in place
  struct Aggregate {
    bool isRecord = false;
    std::vector<Value> items;
  };
  std::variant<std::monostate, qint64, double, bool, char16_t, QString, SetBits,
               std::shared_ptr<Aggregate>>
      data_;
};

}  // namespace tavrin::script
