/*
 * Implements the variant-backed script value. Scalars are held directly, and arrays and records
 * are held in a shared Aggregate. Readers convert between kinds where a natural conversion exists
 * and otherwise give the empty value. MutableItems gives copy-on-write so that copies of a Value
 * stay separate. Equality first requires the same alternative and then compares aggregates element
 * by element.
 */
#include "script/Value.h"

#include "script/Operators.h"

namespace tavrin::script {

namespace {
const std::vector<Value>& NoItems() {
  // Readers of non-aggregate values get a reference to this single empty vector.
  static const std::vector<Value> none;
  return none;
}
}  // namespace

Value Value::Array(std::vector<Value> items) {
  Value v;
  v.data_ = std::make_shared<Aggregate>(Aggregate{false, std::move(items)});
  return v;
}

Value Value::Record(std::vector<Value> fields) {
  Value v;
  v.data_ = std::make_shared<Aggregate>(Aggregate{true, std::move(fields)});
  return v;
}

Value Value::StringList(const QStringList& items) {
  std::vector<Value> values;
  values.reserve(items.size());
  for (const QString& s : items) values.emplace_back(s);
  return Array(std::move(values));
}

ValueKind Value::Kind() const {
  // The case numbers follow the order of the alternatives in data_, with 0 as monostate.
  // Reordering that variant changes the kinds.
  switch (data_.index()) {
    case 1: return ValueKind::Integer;
    case 2: return ValueKind::Double;
    case 3: return ValueKind::Boolean;
    case 4: return ValueKind::Char;
    case 5: return ValueKind::String;
    case 6: return ValueKind::Set;
    case 7: return std::get<7>(data_)->isRecord ? ValueKind::Record : ValueKind::Array;
    default: return ValueKind::None;
  }
}

qint64 Value::ToInteger() const {
  if (const auto* i = std::get_if<qint64>(&data_)) return *i;
  // A character gives its UTF-16 code, so 'A' gives 65.
  if (const auto* c = std::get_if<char16_t>(&data_)) return *c;
  if (const auto* b = std::get_if<bool>(&data_)) return *b ? 1 : 0;
  if (const auto* d = std::get_if<double>(&data_)) {
    // Out-of-range doubles have no integer; give 0 rather than undefined behaviour.
    return (*d > -9.2e18 && *d < 9.2e18) ? static_cast<qint64>(*d) : 0;
  }
  return 0;
}

double Value::ToDouble() const {
  if (const auto* d = std::get_if<double>(&data_)) return *d;
  if (const auto* i = std::get_if<qint64>(&data_)) return static_cast<double>(*i);
  // Booleans, characters, strings and aggregates all read as 0.0.
  return 0.0;
}

bool Value::ToBoolean() const {
  if (const auto* b = std::get_if<bool>(&data_)) return *b;
  if (const auto* i = std::get_if<qint64>(&data_)) return *i != 0;
  return false;
}

QString Value::ToString() const {
  if (const auto* s = std::get_if<QString>(&data_)) return *s;
  if (const auto* c = std::get_if<char16_t>(&data_)) return QString(QChar(*c));
  if (const auto* i = std::get_if<qint64>(&data_)) return QString::number(*i);
  if (const auto* d = std::get_if<double>(&data_)) return FloatText(*d);
  if (const auto* b = std::get_if<bool>(&data_)) return *b ? QStringLiteral("True") : QStringLiteral("False");
  // Sets, arrays, records and the empty value give an empty text.
  return {};
}

QStringList Value::ToStringList() const {
  QStringList list;
  for (const Value& v : Items()) list.append(v.ToString());
  return list;
}

Value::SetBits Value::ToSet() const {
  if (const auto* s = std::get_if<SetBits>(&data_)) return *s;
  return {};
}

const std::vector<Value>& Value::Items() const {
  if (const auto* a = std::get_if<std::shared_ptr<Aggregate>>(&data_)) return (*a)->items;
  return NoItems();
}

std::vector<Value>& Value::MutableItems() {
  auto* a = std::get_if<std::shared_ptr<Aggregate>>(&data_);
  // A value that is not an aggregate is replaced by an empty array, and its previous content is
  // lost.
  if (!a) {
    data_ = std::make_shared<Aggregate>();
    a = std::get_if<std::shared_ptr<Aggregate>>(&data_);
  } else if (a->use_count() > 1) {
    *a = std::make_shared<Aggregate>(**a);
  }
  return (*a)->items;
}

bool Value::operator==(const Value& other) const {
  // Different alternatives never compare equal, so Integer 1 and Double 1.0 differ.
  if (data_.index() != other.data_.index()) return false;
  if (const auto* a = std::get_if<std::shared_ptr<Aggregate>>(&data_)) {
    const auto& b = std::get<std::shared_ptr<Aggregate>>(other.data_);
    // The same Aggregate object is equal at once. Otherwise the kind must match and the items are
    // compared recursively.
    return a->get() == b.get() || ((*a)->isRecord == b->isRecord && (*a)->items == b->items);
  }
  return data_ == other.data_;
}

}  // namespace tavrin::script
