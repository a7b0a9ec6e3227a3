/*
 * Turns an object into a byte stream and back for a fixed set of classes. Write runs a Writer,
 * which numbers the values and works through a queue of referenced objects; Read runs a Reader,
 * which first collects flat records and then builds the object from them. Both take class layouts
 * from the schema and sizes from Limits, so a change in what one side handles needs its match on
 * the other. Check is a trial run of Write, and FitText cuts and repairs a text so that it is
 * valid UTF-8 within a given size.
 */
#include "game/net/Nrbf.h"

#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <string_view>

#include "game/net/EthernetMessage.h"
#include "game/net/NrbfSchema.h"

namespace com::quennerbolt::morvantis::net::nrbf {

namespace {

using namespace schema;

// ---------------------------------------------------------------------------------------------
// Writer. It refuses everything the reader refuses, so a frame that goes out is always read. Ids
// follow the reference writer: the root is 1, then one counter for objects and the library, taken
// in the order values are met; referenced objects are written from a FIFO queue.

class Writer {
 public:
  // One Writer serves one stream: the id counter, the library id and the queue are not reset
  // between runs.
  explicit Writer(std::vector<std::uint8_t>& out) : out_(out) {}

  void Run(const Object& root) {
    std::int32_t rootId = next_++;
    U8(kHeader);
    I32(rootId);
    // The reader insists on these three values, -1, 1 and 0.
    I32(-1);
    I32(1);
    I32(0);
    queue_.push_back({rootId, &root, nullptr});
    // Record may append to queue_ while this runs, so the loop goes by index and reads the size
    // anew. Appending can move the entries, so Record must not use its Pending argument after a
    // push.
    for (size_t i = 0; i < queue_.size(); ++i) Record(queue_[i]);
    U8(kMessageEnd);
  }

 private:
  // One of the two pointers is set and the other is null. They borrow from the root given to Run,
  // which must stay alive and unchanged until Run ends.
  struct Pending {
    std::int32_t id;
    const Object* object;
    const ObjectArray* array;  // a message's parameters
  };

  void U8(std::uint8_t v) { out_.push_back(v); }
  // Lowest byte first: 258 goes out as 02 01 00 00. Going through unsigned makes -1 four FF bytes.
  void I32(std::int32_t v) {
    auto u = static_cast<std::uint32_t>(v);
    std::uint8_t b[4] = {static_cast<std::uint8_t>(u), static_cast<std::uint8_t>(u >> 8),
                         static_cast<std::uint8_t>(u >> 16), static_cast<std::uint8_t>(u >> 24)};
    out_.insert(out_.end(), b, b + 4);
  }
  void Text(std::string_view s) {
    if (s.size() > Limits::kMaxTextBytes)
      throw std::invalid_argument("text longer than " + std::to_string(Limits::kMaxTextBytes) +
                                  " bytes");
    if (!ValidUtf8(std::string(s))) throw std::invalid_argument("text is not UTF-8");
    auto n = static_cast<std::uint32_t>(s.size());
    // The length in bytes goes out seven bits at a time, lowest first, with the high bit set while
    // more follow. For 300 the first byte is 0x2C with 0x80 added, AC, and the rest is 2, so AC
    // 02. An empty text still writes one zero byte, which is why the test comes last.
    do {
      std::uint8_t b = n & 0x7F;
      n >>= 7;
      if (n) b |= 0x80;
      U8(b);
    } while (n);
    out_.insert(out_.end(), s.begin(), s.end());
  }

  void Library() {
    // Zero means not written yet, since ids start at 1. The reader requires the library before the
    // first class record. In a message with one text element the root takes 1, the library 2, the
    // identifier 3, the parameter array 4 and the text 5.
    if (library_) return;
    library_ = next_++;
    U8(kLibrary);
    I32(library_);
    Text(kLibraryName);
  }

  void ClassHeader(std::int32_t id, Cls c) {
    Library();
    const Schema& s = SchemaOf(c);
    U8(kClassWithMembersAndTypes);
    I32(id);
    Text(s.name);
    I32(s.count);
    // Three separate passes: all names, then all binary types, then a primitive type for the
    // primitive members alone. The values follow from Record and must be in this same schema
    // order.
    for (int i = 0; i < s.count; ++i) Text(s.members[i].name);
    for (int i = 0; i < s.count; ++i) U8(s.members[i].binaryType);
    for (int i = 0; i < s.count; ++i)
      if (s.members[i].binaryType == kBtPrimitive) U8(s.members[i].primitive);
    I32(library_);
  }

  void InlineString(std::string_view s) {
    U8(kObjectString);
    I32(next_++);
    Text(s);
  }

  // A value in a slot declared as object (or an element of an object array).
  void Slot(const Object& o) {
    if (o.IsNull()) {
      U8(kObjectNull);
    } else if (auto s = o.As<std::string>()) {
      InlineString(*s);
    } else if (o.As<Player>() || o.As<Messages>() || o.IsPlayRecord()) {
      // The id is handed out now, but the record itself is written when the queue reaches it, so
      // the reference comes before the definition in the stream.
      std::int32_t id = next_++;
      U8(kMemberReference);
      I32(id);
      queue_.push_back({id, &o, nullptr});
    } else {
      throw std::invalid_argument("cannot carry a " + o.ClassName() + " here");
    }
  }

  void Elements(std::int32_t id, const ObjectArray& a) {
    // Checked before the cast to 32 bits. Each element then writes at least one byte, which the
    // reader counts on when it checks the length.
    if (a.size() > Limits::kMaxArrayLength) throw std::invalid_argument("object array too long");
    U8(kArraySingleObject);
    I32(id);
    I32(static_cast<std::int32_t>(a.size()));
    for (const Object& e : a) Slot(e);
  }

  void Record(const Pending& p) {
    // Must come first: an array entry has a null object pointer, which the next line would
    // dereference.
    if (p.array) return Elements(p.id, *p.array);
    const Object& o = *p.object;
    // The text, byte array and object array branches serve the root alone, because Slot queues
    // none of these.
    if (auto s = o.As<std::string>()) {
      U8(kObjectString);
      I32(p.id);
      Text(*s);
    } else if (auto b = o.As<Bytes>()) {
      if (b->size() > Limits::kMaxByteArrayLength)
        throw std::invalid_argument("byte array too long");
      U8(kArraySinglePrimitive);
      I32(p.id);
      I32(static_cast<std::int32_t>(b->size()));
      U8(kPtByte);
      out_.insert(out_.end(), b->begin(), b->end());
    } else if (auto a = o.As<ObjectArray>()) {
      Elements(p.id, *a);
    } else if (auto pl = o.As<Player>()) {
      // The writes below follow the schema order that BuildPlayer reads back by index: 0 isCPU, 1
      // id, 2 name, 3 and 4 the colors.
      ClassHeader(p.id, Cls::Player);
      U8(pl->isCPU ? 1 : 0);
      I32(pl->id);
      // A player without a name travels as a null name.
      if (pl->name.empty())
        U8(kObjectNull);
      else
        InlineString(pl->name);
      I32(pl->colorIndex);
      I32(pl->secondaryColorIndex);
    } else if (o.IsPlayRecord()) {
      Cls c = ClassOfRecord(o);
      auto v = Fields(o);
      ClassHeader(p.id, c);
      const Schema& schema = SchemaOf(c);
      for (int k = 0; k < schema.count; ++k) {
        // Booleans take one byte and other members four, the same split ReadClass makes. A wrong
        // width would shift everything after it.
        if (schema.members[k].primitive == kPtBoolean)
          U8(static_cast<std::uint8_t>(v[static_cast<size_t>(k)]));
        else
          I32(static_cast<std::int32_t>(v[static_cast<size_t>(k)]));
      }
    } else if (auto n = o.As<Messages>()) {
      if (!IsDefined(static_cast<std::int32_t>(*n)))
        throw std::invalid_argument("notice value not defined");
      ClassHeader(p.id, Cls::Messages);
      I32(static_cast<std::int32_t>(*n));
    } else if (auto m = o.AsMessage()) {
      ClassHeader(p.id, ClassOfMessage(*m));
      InlineString(m->messageId);
      // Absent parameters become a null, while an empty array is still written as a reference to
      // an array of length 0, so the reader can tell the two apart.
      if (!m->parameters) {
        U8(kObjectNull);
      } else {
        std::int32_t id = next_++;
        U8(kMemberReference);
        I32(id);
        queue_.push_back({id, nullptr, &*m->parameters});
      }
    } else {
      // Reached by a null object and also by an object whose message pointer is empty.
      throw std::invalid_argument("cannot write a null root");
    }
  }

  std::vector<std::uint8_t>& out_;
  std::vector<Pending> queue_;
  std::int32_t next_ = 1;
  std::int32_t library_ = 0;
};

// ---------------------------------------------------------------------------------------------
// Reader. Pass one reads the records into a flat table (no recursion: every value slot is read in
// place); pass two builds the graph from the root through the fixed type structure
// message -> object array -> player/notice/text -> text, checking every reference.

[[noreturn]] void Bad(const std::string& what) { throw MalformedStream(what); }

// The id has a meaning only when null is false.
struct Slot {
  bool null = true;
  std::int32_t id = 0;
};

enum class Kind : std::uint8_t { Library, String, Bytes, Array, Class };

// One record of any kind; kind decides which of the other fields are filled. The used flag feeds
// two checks: no second reference to a record other than a text, and no record left over at the
// end.
struct Rec {
  std::int32_t id = 0;
  Kind kind = Kind::String;
  Cls cls = Cls::Count;
  bool used = false;
  std::string text;
  Bytes bytes;
  // For a class the index is the full schema index, so a player's name is slots[2] and the slots
  // of primitive members stay null.
  std::vector<Slot> slots;  // array elements, or a class's object-typed members in schema order
  std::uint32_t ints[kMaxMembers] = {};  // a class's primitive members, by schema index
};

class Reader {
 public:
  explicit Reader(ByteStream& in) : in_(in) {}

  // Stops right after the end record, so the next stream can be read from the same input.
  Object Run() {
    if (U8() != kHeader) Bad("no stream header");
    std::int32_t rootId = I32();
    std::int32_t headerId = I32();
    std::int32_t major = I32();
    std::int32_t minor = I32();
    if (headerId != -1 || major != 1 || minor != 0) Bad("unexpected header");
    // Root id 0 gets through here only for the stream that holds a lone null, which returns from
    // inside the loop. Any other stream is held to 1 after it.
    if (rootId != 1 && rootId != 0) Bad("unexpected root id");

    for (bool first = true;; first = false) {
      std::uint8_t type = U8();
      // Tested before the record limit, so a table that is exactly full can still end normally.
      if (type == kMessageEnd) break;
      if (recs_.size() >= Limits::kMaxRecords) Bad("too many records");
      switch (type) {
        case kLibrary:
          ReadLibrary();
          break;
        case kClassWithMembersAndTypes:
          ReadClass();
          break;
        case kObjectString: {
          // A text at the top level is only ever the root itself.
          if (!first) Bad("stray text record");
          std::int32_t id = Define(I32());
          Rec& r = Add(id, Kind::String);
          r.text = Text();
          break;
        }
        case kArraySinglePrimitive:
          ReadByteArray();
          break;
        case kArraySingleObject:
          ReadObjectArray();
          break;
        case kObjectNull:
          // A stream that holds no object: the null record alone.
          if (!first || U8() != kMessageEnd) Bad("stray null record");
          return Object();
        default:
          Bad("record type " + std::to_string(type) + " not allowed");
      }
    }
    if (rootId != 1) Bad("unexpected root id");
    Object root = BuildRoot(rootId);
    // This also refuses a library that no class record names, since ReadClass is what marks it.
    for (const Rec& r : recs_)
      if (!r.used) Bad("record " + std::to_string(r.id) + " is never referenced");
    return root;
  }

 private:
  // --- bytes -----------------------------------------------------------------------------------
  void Need(size_t n) {
    // Written as a subtraction so that a large n cannot wrap around; consumed_ stays within the
    // limit because Raw adds to it only after this test. Nothing is consumed here, so callers can
    // test a length before they allocate for it.
    if (n > Limits::kMaxStreamBytes - consumed_)
      Bad("stream larger than " + std::to_string(Limits::kMaxStreamBytes) + " bytes");
    if (n > in_.Remaining()) throw EndOfStream();
  }
  void Raw(std::uint8_t* dst, size_t n) {
    Need(n);
    in_.ReadExact(dst, n);
    // Bytes are taken from the input here alone, which keeps the count exact.
    consumed_ += n;
  }
  std::uint8_t U8() {
    std::uint8_t b;
    Raw(&b, 1);
    return b;
  }
  std::int32_t I32() {
    std::uint8_t b[4];
    Raw(b, 4);
    return static_cast<std::int32_t>(
        static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
        static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24);
  }
  std::string Text() {
    std::uint32_t len = 0;
    for (int i = 0;; ++i) {
      std::uint8_t b = U8();
      // The fifth byte starts at bit 28, so only its low three bits may be set. That keeps the
      // length below 2^31 and also rules out a sixth byte.
      if (i == 4 && (b & 0xF8)) Bad("length prefix out of range");
      // For AC 02 this gives 0x2C, then adds 2 << 7: 44 + 256 = 300.
      len |= static_cast<std::uint32_t>(b & 0x7F) << (7 * i);
      if (!(b & 0x80)) {
        // Allows one spelling per length: 85 00 would mean 5 just as 05 does. A lone 00 is the
        // empty text and passes.
        if (i > 0 && b == 0) Bad("length prefix not minimal");
        break;
      }
      if (i == 4) Bad("length prefix too long");
    }
    if (len > Limits::kMaxTextBytes)
      Bad("text longer than " + std::to_string(Limits::kMaxTextBytes) + " bytes");
    // A length that the input cannot satisfy fails before the string is allocated.
    Need(len);
    std::string s(len, '\0');
    if (len) Raw(reinterpret_cast<std::uint8_t*>(s.data()), len);
    if (!ValidUtf8(s)) Bad("text is not UTF-8");
    return s;
  }

  // --- records ---------------------------------------------------------------------------------
  std::int32_t Define(std::int32_t id) {
    // Checks an id but does not store it; the caller follows with Add. Writer ids start at 1, so
    // zero and negative ones are refused.
    if (id <= 0) Bad("object id " + std::to_string(id) + " not positive");
    if (Find(id)) Bad("object id " + std::to_string(id) + " defined twice");
    return id;
  }
  Rec& Add(std::int32_t id, Kind kind) {
    // This can move the whole table, so a Rec reference taken earlier is invalid after another
    // Add.
    recs_.emplace_back();
    Rec& r = recs_.back();
    r.id = id;
    r.kind = kind;
    return r;
  }
  Rec* Find(std::int32_t id) {
    for (Rec& r : recs_)
      if (r.id == id) return &r;
    return nullptr;
  }

  void ReadLibrary() {
    if (library_) Bad("second library record");
    std::int32_t id = Define(I32());
    std::string name = Text();
    if (name != kLibraryName) Bad("unknown library '" + name + "'");
    Add(id, Kind::Library);
    library_ = id;
  }

  // A value in an object-, text- or array-typed slot: an inline text, a reference or null.
  Slot ReadSlot(bool allowText) {
    std::uint8_t t = U8();
    Slot s;
    if (t == kObjectNull) return s;
    if (t == kObjectString && allowText) {
      std::int32_t id = Define(I32());
      std::string text = Text();
      // Inline texts join the table without passing the limit test in Run, so it is repeated here.
      if (recs_.size() >= Limits::kMaxRecords) Bad("too many records");
      Rec& r = Add(id, Kind::String);
      r.text = std::move(text);
      // An inline text is used by the slot it stands in, so it counts as referenced at once.
      r.used = true;
      s.null = false;
      s.id = id;
      return s;
    }
    // The target may come later in the stream, so the id is only noted here and looked up when the
    // graph is built.
    if (t == kMemberReference) {
      std::int32_t id = I32();
      if (id <= 0) Bad("reference to id " + std::to_string(id));
      s.null = false;
      s.id = id;
      return s;
    }
    Bad("record type " + std::to_string(t) + " not allowed in a member");
  }

  void ReadClass() {
    std::int32_t id = Define(I32());
    std::string name = Text();
    Cls cls = Cls::Count;
    // The position in kSchemas is taken as the Cls value, so the table must keep the order of the
    // enum.
    for (size_t i = 0; i < kSchemas.size(); ++i)
      if (kSchemas[i].name == name) cls = static_cast<Cls>(i);
    if (cls == Cls::Count) Bad("class '" + name + "' not allowed");
    const Schema& schema = SchemaOf(cls);
    std::int32_t count = I32();
    if (count != schema.count) Bad("wrong member count for " + name);
    // Maps the position in the stream to the schema index, since members may come in any order. If
    // the first name matches schema member 2, order[0] is 2 and the first value is stored at index
    // 2. The equal count and the seen check together ensure that each member comes exactly once.
    int order[kMaxMembers];
    bool seen[kMaxMembers] = {};
    for (int i = 0; i < count; ++i) {
      std::string member = Text();
      int k = 0;
      while (k < schema.count && schema.members[k].name != member) ++k;
      if (k == schema.count || seen[k]) Bad("unexpected member '" + member + "' in " + name);
      seen[k] = true;
      order[i] = k;
    }
    for (int i = 0; i < count; ++i)
      if (U8() != schema.members[order[i]].binaryType) Bad("wrong member type in " + name);
    // The order of the && matters: a type byte is read only for a primitive member, as the writer
    // emits none for the others.
    for (int i = 0; i < count; ++i)
      if (schema.members[order[i]].binaryType == kBtPrimitive &&
          U8() != schema.members[order[i]].primitive)
        Bad("wrong primitive type in " + name);
    std::int32_t lib = I32();
    if (!library_ || lib != library_) Bad("class record names an unknown library");
    Find(library_)->used = true;

    // Member values, in the order the names came; the record is added first so its index is fixed
    // before inline texts are added behind it.
    Add(id, Kind::Class).cls = cls;
    // Kept as an index because ReadSlot may add texts and move the table. The values gather in
    // locals and are stored once the last one is read.
    size_t index = recs_.size() - 1;
    std::vector<Slot> slots(static_cast<size_t>(schema.count));
    std::uint32_t ints[kMaxMembers] = {};
    for (int i = 0; i < count; ++i) {
      int k = order[i];
      const Member& m = schema.members[k];
      if (m.binaryType == kBtPrimitive) {
        if (m.primitive == kPtBoolean) {
          std::uint8_t b = U8();
          if (b > 1) Bad("boolean value " + std::to_string(b));
          ints[k] = b;
        } else {
          ints[k] = static_cast<std::uint32_t>(I32());
          // A single is kept as its raw 32 bits; NaN and the infinities are refused.
          if (m.primitive == kPtSingle && !std::isfinite(F(ints[k])))
            Bad("member '" + std::string(m.name) + "' is not a finite number");
        }
      } else if (m.binaryType == kBtObjectArray) {
        slots[k] = ReadSlot(false);
      } else {
        slots[k] = ReadSlot(true);
      }
    }
    Rec& r = recs_[index];
    r.slots = std::move(slots);
    std::memcpy(r.ints, ints, sizeof ints);
  }

  void ReadByteArray() {
    std::int32_t id = Define(I32());
    std::int32_t len = I32();
    if (len < 0 || static_cast<size_t>(len) > Limits::kMaxByteArrayLength)
      Bad("byte array length " + std::to_string(len));
    if (U8() != kPtByte) Bad("primitive array is not of bytes");
    // Tested before the record is resized, so a length without bytes behind it allocates nothing.
    Need(static_cast<size_t>(len));
    Rec& r = Add(id, Kind::Bytes);
    r.bytes.resize(static_cast<size_t>(len));
    if (len) Raw(r.bytes.data(), static_cast<size_t>(len));
  }

  void ReadObjectArray() {
    std::int32_t id = Define(I32());
    std::int32_t len = I32();
    if (len < 0 || static_cast<size_t>(len) > Limits::kMaxArrayLength)
      Bad("object array length " + std::to_string(len));
    Need(static_cast<size_t>(len));  // every element takes at least one byte
    Add(id, Kind::Array);
    size_t index = recs_.size() - 1;
    std::vector<Slot> elements;
    elements.reserve(static_cast<size_t>(len));
    for (std::int32_t i = 0; i < len; ++i) elements.push_back(ReadSlot(true));
    // The array's record is looked up again by index, since reading the elements may have moved
    // it.
    recs_[index].slots = std::move(elements);
  }

  // --- graph -----------------------------------------------------------------------------------
  // Takes the record a reference points to, checking its kind; every record but a text may be
  // referenced once only.
  Rec& Take(std::int32_t id, Kind kind) {
    Rec* r = Find(id);
    if (!r) Bad("reference to undefined id " + std::to_string(id));
    if (r->kind != kind) Bad("reference to id " + std::to_string(id) + " of the wrong kind");
    // Texts skip the mark and may be shared. They carry it already: an inline one from ReadSlot, a
    // top-level one as the root.
    if (kind != Kind::String) {
      if (r->used) Bad("id " + std::to_string(id) + " referenced twice");
      r->used = true;
    }
    return *r;
  }

  Player BuildPlayer(Rec& r) {
    Player p;
    p.isCPU = r.ints[0] != 0;
    p.id = I(r.ints[1]);
    p.colorIndex = I(r.ints[3]);
    p.secondaryColorIndex = I(r.ints[4]);
    const Slot& name = r.slots[2];
    // A null name leaves p.name as Player initializes it, the counterpart of the writer sending an
    // empty name as null.
    if (!name.null) p.name = Take(name.id, Kind::String).text;
    return p;
  }

  Messages BuildNotice(Rec& r) {
    // The range is checked on the number, before it is cast to the enum.
    if (!IsDefined(I(r.ints[0])))
      Bad("notice value " + std::to_string(I(r.ints[0])) + " not defined");
    return static_cast<Messages>(I(r.ints[0]));
  }

  // An element of an object array: null, a text, a player record or a session notice.
  Object BuildElement(const Slot& s) {
    if (s.null) return Object();
    Rec* r = Find(s.id);
    if (!r) Bad("reference to undefined id " + std::to_string(s.id));
    if (r->kind == Kind::String) return Object(r->text);
    // Asking for a class refuses libraries, byte arrays and nested arrays. A message class passes
    // this but matches none of the tests below, so messages cannot nest.
    Rec& c = Take(s.id, Kind::Class);
    if (c.cls == Cls::Player) return Object(BuildPlayer(c));
    if (c.cls == Cls::Messages) return Object(BuildNotice(c));
    if (schema::IsPlayClass(c.cls)) return PlayRecord(c.cls, c.ints);
    Bad("array element of a class that cannot be carried there");
  }

  ObjectArray BuildArray(Rec& r) {
    ObjectArray a;
    a.reserve(r.slots.size());
    for (const Slot& s : r.slots) a.push_back(BuildElement(s));
    return a;
  }

  Object BuildRoot(std::int32_t rootId) {
    Rec* root = Find(rootId);
    if (!root || root->kind == Kind::Library) Bad("no root object");
    // Nothing refers to the root, so without this the leftover check in Run would refuse each
    // stream. It also makes Take reject a class or array reference back to the root.
    root->used = true;
    switch (root->kind) {
      case Kind::String:
        return Object(root->text);
      case Kind::Bytes:
        return Object(root->bytes);
      case Kind::Array:
        return Object(BuildArray(*root));
      case Kind::Class:
        break;
      case Kind::Library:
        break;
    }
    if (root->cls == Cls::Player) return Object(BuildPlayer(*root));
    if (root->cls == Cls::Messages) return Object(BuildNotice(*root));
    if (schema::IsPlayClass(root->cls)) Bad("play record as the root");
    auto m = MakeMessage(root->cls);
    // Slot 0 is the identifier and slot 1 the parameters, in the order the writer sends them.
    const Slot id = root->slots[0];
    const Slot params = root->slots[1];
    if (id.null) Bad("message without identifier");
    // The class alone picked the kind of message; the identifier is stored as received, without
    // being compared to that class's suffix.
    m->messageId = Take(id.id, Kind::String).text;
    if (!params.null) m->parameters = BuildArray(Take(params.id, Kind::Array));
    return Object(std::shared_ptr<const EthernetMessage>(std::move(m)));
  }

  ByteStream& in_;
  // Counts one stream, not one frame: each Read makes a new Reader, so the three streams of a
  // frame have a budget each.
  size_t consumed_ = 0;
  std::vector<Rec> recs_;
  std::int32_t library_ = 0;
};

}  // namespace

void Write(std::vector<std::uint8_t>& out, const Object& root) {
  // The vector may already hold data, such as a frame's leading signature. The limit covers only
  // what is added here, and an oversized stream is cut back to this point.
  std::size_t begin = out.size();
  Writer(out).Run(root);
  if (out.size() - begin > Limits::kMaxStreamBytes) {
    out.resize(begin);
    throw std::invalid_argument("stream larger than " + std::to_string(Limits::kMaxStreamBytes) +
                                " bytes");
  }
}

void Check(const Object& item) {
  std::vector<std::uint8_t> scratch;
  if (item.AsMessage())
    Write(scratch, item);
  else
    Write(scratch, Object(std::make_shared<const EthData>(item)));
}

std::string FitText(std::string_view text, std::size_t maxBytes) {
  static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    auto c = static_cast<unsigned char>(text[i]);
    // The first byte announces the length: 0xC3 gives 2 and 0xE2 gives 3. A stray continuation
    // byte such as 0x80 falls through to 4 and is caught by the test below.
    std::size_t len = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : 4;
    std::string_view one = text.substr(i, len);
    // The size comparison catches a character cut off by the end of the text, where substr returns
    // fewer than len bytes.
    bool valid = ((c & 0xF8) != 0xF8) && (len == 1 || (c & 0xC0) == 0xC0) && one.size() == len &&
                 ValidUtf8(std::string(one));
    if (!valid) {
      one = kReplacement;
      len = 1;  // skip the bad byte only; what follows may be whole again
    }
    // Stops at the first character that does not fit, so none is split: with a limit of 4, two
    // ASCII letters and a 3-byte character give just the letters. A replaced byte counts as the 3
    // bytes of its replacement.
    if (out.size() + one.size() > maxBytes) break;
    out += one;
    i += len;
  }
  return out;
}

Object Read(ByteStream& in) { return Reader(in).Run(); }

}  // namespace com::quennerbolt::morvantis::net::nrbf
