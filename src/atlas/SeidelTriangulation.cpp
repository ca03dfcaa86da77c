// Seidel's algorithm in the form of Narkhede and Manocha's triangulator, on growable tables.
// Sections: geometry predicates; the trapezoid table and query structure (SeidelTrapezoids);
// monotone chains and the bounded traversal (SeidelMonotone); the triangulation of each monotone
// polygon; SeidelTriangulate.
// Numbering starts at 1 wherever 0 means "none"; a neighbour of -1 means none as well. Reads and
// writes through a "none" trapezoid go to a blank scratch record, so a degenerate structure can
// never reach outside the table.
#include "atlas/SeidelTriangulation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <utility>

namespace {

constexpr double kEpsilon = 1.0e-7;
constexpr double kInfinity = 1 << 30;

struct Point {
  double x = 0, y = 0;
};

bool Equal(double s, double t) { return std::fabs(s - t) <= kEpsilon; }
bool GreaterThan(const Point& a, const Point& b) {
  if (a.y > b.y + kEpsilon) return true;
  if (a.y < b.y - kEpsilon) return false;
  return a.x > b.x;
}
bool GreaterOrEqual(const Point& a, const Point& b) {
  if (a.y > b.y + kEpsilon) return true;
  if (a.y < b.y - kEpsilon) return false;
  return a.x >= b.x;
}
bool LessThan(const Point& a, const Point& b) {
  if (a.y < b.y - kEpsilon) return true;
  if (a.y > b.y + kEpsilon) return false;
  return a.x < b.x;
}
bool EqualTo(const Point& a, const Point& b) { return Equal(a.y, b.y) && Equal(a.x, b.x); }
Point Higher(const Point& a, const Point& b) {
  if (a.y > b.y + kEpsilon) return a;
  if (Equal(a.y, b.y)) return a.x > b.x + kEpsilon ? a : b;
  return b;
}
Point Lower(const Point& a, const Point& b) {
  if (a.y < b.y - kEpsilon) return a;
  if (Equal(a.y, b.y)) return a.x < b.x ? a : b;
  return b;
}
double Cross(const Point& v0, const Point& v1, const Point& v2) {
  return (v1.x - v0.x) * (v2.y - v0.y) - (v1.y - v0.y) * (v2.x - v0.x);
}

enum NodeKind { kXNode = 1, kYNode = 2, kSink = 3 };
enum Validity { kValid = 1, kInvalid = 2 };
enum Side { kLeft = 1, kRight = 2 };
enum Direction { kFromUp = 1, kFromDown = 2 };

struct Segment {
  Point v0, v1;
  bool inserted = false;
  int root0 = 0, root1 = 0;
  int next = 0, prev = 0;
  int inputIndex = 0;  // of v0
};

struct Node {
  int kind = 0;
  int segment = 0;
  Point y;
  int trapezoid = 0;
  int parent = 0, left = 0, right = 0;
};

struct Trapezoid {
  int lseg = 0, rseg = 0;
  Point hi, lo;
  int u0 = 0, u1 = 0, d0 = 0, d1 = 0;
  int sink = 0;
  int usave = 0, uside = 0;
  int state = 0;
};

struct ChainElement {
  int vertex = 0, next = 0, prev = 0;
  bool marked = false;
};

struct VertexChain {
  Point pt;
  int vnext[4] = {0, 0, 0, 0};
  int vpos[4] = {0, 0, 0, 0};
  int nextfree = 0;
};

// A trapezoid the monotone traversal is to visit, reached from `from`.
struct Visit {
  int mcur, trnum, from;
  Direction dir;
};

// Every table one triangulation needs. One set per thread is kept and reused: an outline's tables
// run to some hundred kilobytes, and allocating them afresh for each outline cost about as much
// as the triangulation itself.
struct SeidelTables {
  std::vector<Segment> segments;
  std::vector<Node> nodes;
  std::vector<Trapezoid> trapezoids;
  std::vector<ChainElement> chain;
  std::vector<VertexChain> vertices;
  std::vector<int> monotone;
  std::vector<bool> visited;
  std::vector<Visit> stack, calls;
  std::vector<int> reflex_chain;
  std::vector<std::array<int, 3>> triangles;
};

// ---- The trapezoidation ------------------------------------------------------------------------
class SeidelTrapezoids {
 public:
  // Starts the tables afresh (slot 0 unused), keeping their storage.
  SeidelTrapezoids(std::vector<Segment>& segments, SeidelTables& tables)
      : tr(tables.trapezoids), seg(segments), qs_(tables.nodes) {
    tr.assign(1, Trapezoid{});
    qs_.assign(1, Node{});
  }

  // False when point location met a node of an unknown kind.
  bool Construct(int n);
  std::vector<Trapezoid>& tr;  // slot 0 unused

  Trapezoid& T(int i) {
    if (i > 0 && static_cast<size_t>(i) < tr.size()) return tr[static_cast<size_t>(i)];
    scratch_ = Trapezoid{};
    return scratch_;
  }

 private:
  int NewNode() {
    qs_.emplace_back();
    return static_cast<int>(qs_.size()) - 1;
  }
  // A sink node of trapezoid `trap` below `parent`.
  void SetSink(int node, int parent, int trap) {
    qs_[node].kind = kSink;
    qs_[node].parent = parent;
    qs_[node].trapezoid = trap;
  }
  // A node splitting by height at y, or by the side of a segment; its parent stays.
  void SetYNode(int node, const Point& y, int left, int right) {
    qs_[node].kind = kYNode;
    qs_[node].y = y;
    qs_[node].left = left;
    qs_[node].right = right;
  }
  void SetXNode(int node, int segnum, int left, int right) {
    qs_[node].kind = kXNode;
    qs_[node].segment = segnum;
    qs_[node].left = left;
    qs_[node].right = right;
  }
  int NewTrap() {
    Trapezoid t;
    t.lseg = t.rseg = -1;
    t.state = kValid;
    tr.push_back(t);
    return static_cast<int>(tr.size()) - 1;
  }
  bool IsLeftOf(int segnum, const Point& v) const;
  bool Inserted(int segnum, bool first_point) const {
    return first_point ? seg[static_cast<size_t>(seg[static_cast<size_t>(segnum)].prev)].inserted
                       : seg[static_cast<size_t>(seg[static_cast<size_t>(segnum)].next)].inserted;
  }
  int LocateEndpoint(const Point& v, const Point& vo, int root);
  int InitQueryStructure(int segnum);
  int SplitAtEndpoint(const Point& v, const Point& other, int root);
  void FixUpperNeighbours(int t, int tn, const Point& v1);
  bool AddSegment(int segnum);
  void MergeTrapezoids(int segnum, int tfirst, int tlast, Side side);
  bool FindNewRoots(int segnum);

  std::vector<Segment>& seg;
  std::vector<Node>& qs_;
  Trapezoid scratch_;
};

bool SeidelTrapezoids::IsLeftOf(int segnum, const Point& v) const {
  const Segment& s = seg[static_cast<size_t>(segnum)];
  double area;
  const bool upward = GreaterThan(s.v1, s.v0);
  if (Equal(s.v1.y, v.y))
    area = v.x < s.v1.x ? 1.0 : -1.0;
  else if (Equal(s.v0.y, v.y))
    area = v.x < s.v0.x ? 1.0 : -1.0;
  else
    area = upward ? Cross(s.v0, s.v1, v) : Cross(s.v1, s.v0, v);
  return area > 0.0;
}

int SeidelTrapezoids::LocateEndpoint(const Point& v, const Point& vo, int root) {
  int r = root;
  for (;;) {
    const Node& node = qs_[static_cast<size_t>(r)];
    switch (node.kind) {
      case kSink: return node.trapezoid;
      case kYNode:
        if (GreaterThan(v, node.y))
          r = node.right;
        else if (EqualTo(v, node.y))
          r = GreaterThan(vo, node.y) ? node.right : node.left;
        else
          r = node.left;
        break;
      case kXNode: {
        const Segment& s = seg[static_cast<size_t>(node.segment)];
        if (EqualTo(v, s.v0) || EqualTo(v, s.v1)) {
          if (Equal(v.y, vo.y))
            r = vo.x < v.x ? node.left : node.right;
          else
            r = IsLeftOf(node.segment, vo) ? node.left : node.right;
        } else {
          r = IsLeftOf(node.segment, v) ? node.left : node.right;
        }
        break;
      }
      default:
        std::fprintf(stderr, "locate_endpoint: query node %d has unknown kind %d\n", r, node.kind);
        return -1;
    }
  }
}

int SeidelTrapezoids::InitQueryStructure(int segnum) {
  Segment& s = seg[static_cast<size_t>(segnum)];
  const int i1 = NewNode(), i2 = NewNode(), i3 = NewNode(), i4 = NewNode(), i5 = NewNode(),
            i6 = NewNode(), i7 = NewNode();
  const int t1 = NewTrap(), t2 = NewTrap(), t3 = NewTrap(), t4 = NewTrap();
  SetYNode(i1, Higher(s.v0, s.v1), i3, i2);
  SetSink(i2, i1, t4);
  SetYNode(i3, Lower(s.v0, s.v1), i4, i5);
  qs_[i3].parent = i1;
  SetSink(i4, i3, t3);
  SetXNode(i5, segnum, i6, i7);
  qs_[i5].parent = i3;
  SetSink(i6, i5, t1);
  SetSink(i7, i5, t2);

  tr[t1].hi = tr[t2].hi = tr[t4].lo = qs_[i1].y;
  tr[t1].lo = tr[t2].lo = tr[t3].hi = qs_[i3].y;
  tr[t4].hi = {kInfinity, kInfinity};
  tr[t3].lo = {-kInfinity, -kInfinity};
  tr[t1].rseg = tr[t2].lseg = segnum;
  tr[t1].u0 = tr[t2].u0 = t4;
  tr[t1].d0 = tr[t2].d0 = t3;
  tr[t4].d0 = tr[t3].u0 = t1;
  tr[t4].d1 = tr[t3].u1 = t2;
  tr[t1].sink = i6;
  tr[t2].sink = i7;
  tr[t3].sink = i4;
  tr[t4].sink = i2;
  s.inserted = true;
  return i1;
}

// Splits the trapezoid holding the new endpoint v into an upper and a lower one; returns the
// upper one (the lower takes the old one's lower neighbours), or -1 when location failed.
int SeidelTrapezoids::SplitAtEndpoint(const Point& v, const Point& other, int root) {
  const int tu = LocateEndpoint(v, other, root);
  if (tu <= 0) return -1;
  const int tl = NewTrap();
  tr[tl] = tr[tu];
  tr[tu].lo = tr[tl].hi = v;
  tr[tu].d0 = tl;
  tr[tu].d1 = 0;
  tr[tl].u0 = tu;
  tr[tl].u1 = 0;
  for (const int d : {tr[tl].d0, tr[tl].d1}) {
    if (d > 0 && T(d).u0 == tu) T(d).u0 = tl;
    if (d > 0 && T(d).u1 == tu) T(d).u1 = tl;
  }
  const int i1 = NewNode(), i2 = NewNode();
  const int sk = tr[tu].sink;
  SetYNode(sk, v, i2, i1);
  SetSink(i1, sk, tu);
  SetSink(i2, sk, tl);
  tr[tu].sink = i1;
  tr[tl].sink = i2;
  return tu;
}

// The upper neighbours of t and of its new right half tn as the segment passes down through t.
void SeidelTrapezoids::FixUpperNeighbours(int t, int tn, const Point& v1) {
  if (T(t).u0 > 0 && T(t).u1 > 0) {  // continuation of a chain from above
    if (T(t).usave > 0) {            // three upper neighbours
      if (T(t).uside == kLeft) {
        T(tn).u0 = T(t).u1;
        T(t).u1 = -1;
        T(tn).u1 = T(t).usave;
        T(T(t).u0).d0 = t;
        T(T(tn).u0).d0 = tn;
        T(T(tn).u1).d0 = tn;
      } else {
        T(tn).u1 = -1;
        T(tn).u0 = T(t).u1;
        T(t).u1 = T(t).u0;
        T(t).u0 = T(t).usave;
        T(T(t).u0).d0 = t;
        T(T(t).u1).d0 = t;
        T(T(tn).u0).d0 = tn;
      }
      T(t).usave = T(tn).usave = 0;
    } else {
      T(tn).u0 = T(t).u1;
      T(t).u1 = T(tn).u1 = -1;
      T(T(tn).u0).d0 = tn;
    }
  } else {  // a fresh segment or an upward cusp
    const int tmp_u = T(t).u0;
    const int td0 = T(tmp_u).d0, td1 = T(tmp_u).d1;
    if (td0 > 0 && td1 > 0) {
      if (T(td0).rseg > 0 && !IsLeftOf(T(td0).rseg, v1)) {
        T(t).u0 = T(t).u1 = T(tn).u1 = -1;
        T(T(tn).u0).d1 = tn;
      } else {
        T(tn).u0 = T(tn).u1 = T(t).u1 = -1;
        T(T(t).u0).d0 = t;
      }
    } else {
      T(T(t).u0).d0 = t;
      T(T(t).u0).d1 = tn;
    }
  }
}

bool SeidelTrapezoids::AddSegment(int segnum) {
  Segment s = seg[static_cast<size_t>(segnum)];
  bool swapped = false;
  if (GreaterThan(s.v1, s.v0)) {  // the higher vertex goes to v0
    std::swap(s.v0, s.v1);
    std::swap(s.root0, s.root1);
    swapped = true;
  }
  int tfirst, tlast;
  bool tribot = false;
  if (!Inserted(segnum, !swapped)) {
    const int tu = SplitAtEndpoint(s.v0, s.v1, s.root0);
    if (tu < 0) return false;
    tfirst = tr[tu].d0;
  } else {
    tfirst = LocateEndpoint(s.v0, s.v1, s.root0);
    if (tfirst < 0) return false;
  }
  if (!Inserted(segnum, swapped)) {
    tlast = SplitAtEndpoint(s.v1, s.v0, s.root1);
    if (tlast < 0) return false;
  } else {
    tlast = LocateEndpoint(s.v1, s.v0, s.root1);
    if (tlast < 0) return false;
    tribot = true;
  }

  // Thread the segment down through the trapezoids it crosses, splitting each in two.
  int t = tfirst, tfirstr = 0, tlastr = 0;
  while (t > 0 && GreaterOrEqual(T(t).lo, T(tlast).lo)) {
    const int sk = T(t).sink;
    const int i1 = NewNode(), i2 = NewNode();
    SetXNode(sk, segnum, i1, i2);
    SetSink(i1, sk, t);
    const int tn = NewTrap();
    SetSink(i2, sk, tn);
    if (t == tfirst) tfirstr = tn;
    if (EqualTo(T(t).lo, T(tlast).lo)) tlastr = tn;
    tr[tn] = tr[t];
    tr[t].sink = i1;
    tr[tn].sink = i2;
    const int t_sav = t, tn_sav = tn;

    const bool bottom_triangle =
        Equal(T(t).lo.y, T(tlast).lo.y) && Equal(T(t).lo.x, T(tlast).lo.x) && tribot;
    if (T(t).d0 <= 0 && T(t).d1 <= 0) {
      std::fprintf(stderr, "add_segment: error\n");
      break;
    }
    if ((T(t).d0 > 0) != (T(t).d1 > 0)) {  // only one trapezoid below
      const bool through_d0 = T(t).d0 > 0;
      FixUpperNeighbours(t, tn, s.v1);
      const int below = through_d0 ? T(t).d0 : T(t).d1;
      if (bottom_triangle) {
        const int triseg =
            swapped ? seg[static_cast<size_t>(segnum)].prev : seg[static_cast<size_t>(segnum)].next;
        if (triseg > 0 && IsLeftOf(triseg, s.v0)) {  // left-right downward cusp
          T(through_d0 ? T(t).d0 : T(t).d1).u0 = t;
          T(tn).d0 = T(tn).d1 = -1;
        } else {  // right-left downward cusp
          T(through_d0 ? T(tn).d0 : T(tn).d1).u1 = tn;
          T(t).d0 = T(t).d1 = -1;
        }
      } else {
        Trapezoid& d = T(below);
        if (d.u0 > 0 && d.u1 > 0) {
          if (d.u0 == t) {  // passes through the left side
            d.usave = d.u1;
            d.uside = kLeft;
          } else {
            d.usave = d.u0;
            d.uside = kRight;
          }
        }
        d.u0 = t;
        d.u1 = tn;
      }
      t = through_d0 ? T(t).d0 : T(t).d1;
    } else {  // two trapezoids below: follow the one the segment crosses
      bool crosses_d0;
      if (Equal(T(t).lo.y, s.v0.y)) {
        crosses_d0 = T(t).lo.x > s.v0.x;
      } else {
        Point at;
        at.y = T(t).lo.y;
        const double yt = (at.y - s.v0.y) / (s.v1.y - s.v0.y);
        at.x = s.v0.x + yt * (s.v1.x - s.v0.x);
        crosses_d0 = LessThan(at, T(t).lo);
      }
      FixUpperNeighbours(t, tn, s.v1);
      int tnext;
      if (bottom_triangle) {
        // only at the lowest trapezoid, when the lower endpoint was inserted before
        T(T(t).d0).u0 = t;
        T(T(t).d0).u1 = -1;
        T(T(t).d1).u0 = tn;
        T(T(t).d1).u1 = -1;
        T(tn).d0 = T(t).d1;
        T(t).d1 = T(tn).d1 = -1;
        tnext = T(t).d1;
      } else if (crosses_d0) {
        T(T(t).d0).u0 = t;
        T(T(t).d0).u1 = tn;
        T(T(t).d1).u0 = tn;
        T(T(t).d1).u1 = -1;
        T(t).d1 = -1;
        tnext = T(t).d0;
      } else {
        T(T(t).d0).u0 = t;
        T(T(t).d0).u1 = -1;
        T(T(t).d1).u0 = t;
        T(T(t).d1).u1 = tn;
        T(tn).d0 = T(t).d1;
        T(tn).d1 = -1;
        tnext = T(t).d1;
      }
      t = tnext;
    }
    T(t_sav).rseg = T(tn_sav).lseg = segnum;
  }

  MergeTrapezoids(segnum, tfirst, tlast, kLeft);
  MergeTrapezoids(segnum, tfirstr, tlastr, kRight);
  seg[static_cast<size_t>(segnum)].inserted = true;
  return true;
}

// Joins the trapezoids on one side of the new segment that have the same left and right segments.
void SeidelTrapezoids::MergeTrapezoids(int segnum, int tfirst, int tlast, Side side) {
  int t = tfirst;
  while (t > 0 && GreaterOrEqual(T(t).lo, T(tlast).lo)) {
    int tnext = T(t).d0;
    bool cond = tnext > 0 && (side == kLeft ? T(tnext).rseg : T(tnext).lseg) == segnum;
    if (!cond) {
      tnext = T(t).d1;
      cond = tnext > 0 && (side == kLeft ? T(tnext).rseg : T(tnext).lseg) == segnum;
    }
    if (cond && T(t).lseg == T(tnext).lseg && T(t).rseg == T(tnext).rseg) {
      // the upper one takes the lower one's place
      const int ptnext = qs_[static_cast<size_t>(T(tnext).sink)].parent;
      if (qs_[ptnext].left == T(tnext).sink)
        qs_[ptnext].left = T(t).sink;
      else
        qs_[ptnext].right = T(t).sink;
      // and its lower neighbours, which now hang below t
      T(t).d0 = T(tnext).d0;
      T(t).d1 = T(tnext).d1;
      for (const int below : {T(t).d0, T(t).d1}) {
        if (below <= 0) continue;
        if (T(below).u0 == tnext)
          T(below).u0 = t;
        else if (T(below).u1 == tnext)
          T(below).u1 = t;
      }
      T(t).lo = T(tnext).lo;
      T(tnext).state = kInvalid;
    } else {
      t = tnext;
    }
  }
}

bool SeidelTrapezoids::FindNewRoots(int segnum) {
  Segment& s = seg[static_cast<size_t>(segnum)];
  if (s.inserted) return true;
  const int t0 = LocateEndpoint(s.v0, s.v1, s.root0);
  const int t1 = LocateEndpoint(s.v1, s.v0, s.root1);
  if (t0 <= 0 || t1 <= 0) return false;
  s.root0 = tr[t0].sink;
  s.root1 = tr[t1].sink;
  return true;
}

int LogStar(int n) {
  int i = 0;
  for (double v = n; v >= 1; ++i) v = std::log2(v);
  return i - 1;
}

int BatchEnd(int n, int h) {
  double v = n;
  for (int i = 0; i < h; ++i) v = std::log2(v);
  return static_cast<int>(std::ceil(n / v));
}

bool SeidelTrapezoids::Construct(int n) {
  // the sizes the trapezoidation of n segments needs; the tables still grow past them if need be
  qs_.reserve(8 * static_cast<size_t>(n) + 8);
  tr.reserve(4 * static_cast<size_t>(n) + 8);
  const int root = InitQueryStructure(1);
  for (int i = 1; i <= n; ++i)
    seg[static_cast<size_t>(i)].root0 = seg[static_cast<size_t>(i)].root1 = root;
  int next = 2;
  const int rounds = LogStar(n);
  for (int h = 1; h <= rounds; ++h) {
    for (int i = BatchEnd(n, h - 1) + 1; i <= BatchEnd(n, h); ++i)
      if (!AddSegment(next++)) return false;
    for (int i = 1; i <= n; ++i)
      if (!FindNewRoots(i)) return false;
  }
  for (int i = BatchEnd(n, rounds) + 1; i <= n; ++i)
    if (!AddSegment(next++)) return false;
  return true;
}

// ---- Monotone polygons --------------------------------------------------------------------------
class SeidelMonotone {
 public:
  SeidelMonotone(const std::vector<Segment>& segments, SeidelTrapezoids& trapezoids, int n,
                 SeidelTables& tables)
      : seg_(segments),
        traps_(trapezoids),
        n_(n),
        chain_(tables.chain),
        vert_(tables.vertices),
        mon_(tables.monotone),
        visited_(tables.visited),
        stack_(tables.stack),
        calls_(tables.calls),
        rc_(tables.reflex_chain) {}

  // False when the traversal could not finish (more than four chain positions at a vertex, or a
  // diagonal between vertices that do not exist).
  bool Build();
  // Triangles as triples of vertex numbers (1..n).
  bool Triangulate(std::vector<std::array<int, 3>>& out);

 private:
  static double Angle(const Point& p0, const Point& pnext, const Point& p1);
  bool VertexPositions(int v0, int v1, int& ip, int& iq) const;
  int NewMonotonePolygon(int mcur, int v0, int v1);
  void Traverse(int start, int first_neighbour, Direction dir);
  bool TriangulateSingle(int posmax, bool lhs, std::vector<std::array<int, 3>>& out);
  bool ValidVertex(int v) const { return v >= 1 && v <= n_; }

  const std::vector<Segment>& seg_;
  SeidelTrapezoids& traps_;
  int n_;
  std::vector<ChainElement>& chain_;
  std::vector<VertexChain>& vert_;
  std::vector<int>& mon_;
  std::vector<bool>& visited_;
  std::vector<Visit>& stack_;
  std::vector<Visit>& calls_;
  std::vector<int>& rc_;  // the reflex chain of TriangulateSingle
  bool failed_ = false;
};

double SeidelMonotone::Angle(const Point& p0, const Point& pnext, const Point& p1) {
  const Point v0{pnext.x - p0.x, pnext.y - p0.y}, v1{p1.x - p0.x, p1.y - p0.y};
  const double dot = v0.x * v1.x + v0.y * v1.y;
  const double lengths =
      std::sqrt(v0.x * v0.x + v0.y * v0.y) * std::sqrt(v1.x * v1.x + v1.y * v1.y);
  if (v0.x * v1.y - v1.x * v0.y >= 0) return dot / lengths;
  return -1.0 * dot / lengths - 2;
}

// Which chain of v0 and of v1 the diagonal (v0, v1) leaves from: the position whose outgoing
// edge makes the largest angle with it.
bool SeidelMonotone::VertexPositions(int v0, int v1, int& ip, int& iq) const {
  const VertexChain& a = vert_[static_cast<size_t>(v0)];
  const VertexChain& b = vert_[static_cast<size_t>(v1)];
  ip = iq = -1;
  double angle = -4.0;
  for (int i = 0; i < 4; ++i) {
    if (!ValidVertex(a.vnext[i])) continue;
    const double temp = Angle(a.pt, vert_[static_cast<size_t>(a.vnext[i])].pt, b.pt);
    if (temp > angle) angle = temp, ip = i;
  }
  angle = -4.0;
  for (int i = 0; i < 4; ++i) {
    if (!ValidVertex(b.vnext[i])) continue;
    const double temp = Angle(b.pt, vert_[static_cast<size_t>(b.vnext[i])].pt, a.pt);
    if (temp > angle) angle = temp, iq = i;
  }
  return ip >= 0 && iq >= 0;
}

// Splits the monotone polygon mcur along the diagonal (v0, v1), given anticlockwise.
int SeidelMonotone::NewMonotonePolygon(int mcur, int v0, int v1) {
  int ip, iq;
  if (!ValidVertex(v0) || !ValidVertex(v1) || !VertexPositions(v0, v1, ip, iq) ||
      vert_[static_cast<size_t>(v0)].nextfree >= 4 ||
      vert_[static_cast<size_t>(v1)].nextfree >= 4) {
    failed_ = true;
    return 0;
  }
  const int mnew = static_cast<int>(mon_.size());
  mon_.push_back(0);
  VertexChain& vp0 = vert_[static_cast<size_t>(v0)];
  VertexChain& vp1 = vert_[static_cast<size_t>(v1)];
  const int p = vp0.vpos[ip], q = vp1.vpos[iq];
  const int i = static_cast<int>(chain_.size());
  const int j = i + 1;
  chain_.resize(chain_.size() + 2);
  chain_[i].vertex = v0;
  chain_[j].vertex = v1;
  chain_[i].next = chain_[p].next;
  chain_[chain_[p].next].prev = i;
  chain_[i].prev = j;
  chain_[j].next = i;
  chain_[j].prev = chain_[q].prev;
  chain_[chain_[q].prev].next = j;
  chain_[p].next = q;
  chain_[q].prev = p;

  const int nf0 = vp0.nextfree, nf1 = vp1.nextfree;
  vp0.vnext[ip] = v1;
  vp0.vpos[nf0] = i;
  vp0.vnext[nf0] = chain_[chain_[i].next].vertex;
  vp1.vpos[nf1] = j;
  vp1.vnext[nf1] = v0;
  ++vp0.nextfree;
  ++vp1.nextfree;
  mon_[static_cast<size_t>(mcur)] = p;
  mon_[static_cast<size_t>(mnew)] = i;
  return mnew;
}

bool InsidePolygon(const Trapezoid& t, const std::vector<Segment>& seg) {
  if (t.state == kInvalid || t.lseg <= 0 || t.rseg <= 0) return false;
  if ((t.u0 <= 0 && t.u1 <= 0) || (t.d0 <= 0 && t.d1 <= 0))
    return GreaterThan(seg[static_cast<size_t>(t.rseg)].v1, seg[static_cast<size_t>(t.rseg)].v0);
  return false;
}

bool SeidelMonotone::Build() {
  const int n = n_;
  chain_.assign(static_cast<size_t>(n) + 1, ChainElement{});
  vert_.assign(static_cast<size_t>(n) + 1, VertexChain{});
  mon_.assign(1, 1);  // a position of some vertex of the first chain
  for (int i = 1; i <= n; ++i) {
    chain_[i].prev = seg_[static_cast<size_t>(i)].prev;
    chain_[i].next = seg_[static_cast<size_t>(i)].next;
    chain_[i].vertex = i;
    vert_[i].pt = seg_[static_cast<size_t>(i)].v0;
    vert_[i].vnext[0] = seg_[static_cast<size_t>(i)].next;
    vert_[i].vpos[0] = i;
    vert_[i].nextfree = 1;
  }
  int start = 0;
  for (size_t i = 1; i < traps_.tr.size(); ++i)
    if (InsidePolygon(traps_.tr[i], seg_)) {
      start = static_cast<int>(i);
      break;
    }
  if (start == 0) {
    mon_.clear();  // no start trapezoid: no triangles
    return true;
  }
  if (traps_.T(start).u0 > 0)
    Traverse(start, traps_.T(start).u0, kFromUp);
  else if (traps_.T(start).d0 > 0)
    Traverse(start, traps_.T(start).d0, kFromDown);
  return !failed_;
}

// Depth-first over the trapezoids, splitting along the diagonals between each trapezoid's high and
// low points. An explicit stack keeps the visiting order of the recursive form without its depth.
void SeidelMonotone::Traverse(int start, int first_neighbour, Direction first_dir) {
  std::vector<bool>& visited = visited_;
  std::vector<Visit>& stack = stack_;
  std::vector<Visit>& calls = calls_;
  visited.assign(traps_.tr.size(), false);
  stack.assign(1, Visit{0, start, first_neighbour, first_dir});
  while (!stack.empty() && !failed_) {
    const Visit v = stack.back();
    stack.pop_back();
    const int trnum = v.trnum;
    if (trnum <= 0 || static_cast<size_t>(trnum) >= visited.size() || visited[trnum]) continue;
    visited[trnum] = true;
    const Trapezoid t = traps_.T(trnum);
    const int mcur = v.mcur, from = v.from;
    const Direction dir = v.dir;
    calls.clear();
    // A visit to queue from here: on the current or the new polygon, upward or downward.
    struct Step {
      bool on_new, upward;
      int next;
    };
    auto Up = [](int next) { return Step{false, true, next}; };
    auto Down = [](int next) { return Step{false, false, next}; };
    auto NewUp = [](int next) { return Step{true, true, next}; };
    auto NewDown = [](int next) { return Step{true, false, next}; };
    auto queue = [&](std::initializer_list<Step> steps, int mnew) {
      for (const Step& step : steps)
        calls.push_back(
            {step.on_new ? mnew : mcur, step.next, trnum, step.upward ? kFromDown : kFromUp});
    };
    // The diagonal between v0 and v1 splits the current polygon: taken as (v1, v0) and followed by
    // `reversed_steps` when `reversed`, else as (v0, v1) and followed by `steps`.
    auto split = [&](bool reversed, int v0, int v1, std::initializer_list<Step> reversed_steps,
                     std::initializer_list<Step> steps) {
      if (reversed)
        queue(reversed_steps, NewMonotonePolygon(mcur, v1, v0));
      else
        queue(steps, NewMonotonePolygon(mcur, v0, v1));
    };
    auto segment = [&](int s) -> const Segment& {
      static const Segment none;
      return s >= 1 && s <= n_ ? seg_[static_cast<size_t>(s)] : none;
    };
    const int lseg = t.lseg, rseg = t.rseg;
    const bool has_up = t.u0 > 0 && t.u1 > 0, has_down = t.d0 > 0 && t.d1 > 0;

    if (t.u0 <= 0 && t.u1 <= 0) {
      if (has_down)  // downward opening triangle
        split(from == t.d1, traps_.T(t.d1).lseg, lseg, {Down(t.d1), NewDown(t.d0)},
              {Down(t.d0), NewDown(t.d1)});
      else
        queue({Up(t.u0), Up(t.u1), Down(t.d0), Down(t.d1)}, 0);
    } else if (t.d0 <= 0 && t.d1 <= 0) {
      if (has_up)  // upward opening triangle
        split(from == t.u1, rseg, traps_.T(t.u0).rseg, {Up(t.u1), NewUp(t.u0)},
              {Up(t.u0), NewUp(t.u1)});
      else
        queue({Up(t.u0), Up(t.u1), Down(t.d0), Down(t.d1)}, 0);
    } else if (has_up) {
      if (has_down)  // downward and upward cusps
        split((dir == kFromDown && t.d1 == from) || (dir == kFromUp && t.u1 == from),
              traps_.T(t.d1).lseg, traps_.T(t.u0).rseg,
              {Up(t.u1), Down(t.d1), NewUp(t.u0), NewDown(t.d0)},
              {Up(t.u0), Down(t.d0), NewUp(t.u1), NewDown(t.d1)});
      else if (EqualTo(t.lo, segment(lseg).v1))  // only a downward cusp, on the left
        split(dir == kFromUp && t.u0 == from, traps_.T(t.u0).rseg, segment(lseg).next,
              {Up(t.u0), NewDown(t.d0), NewUp(t.u1), NewDown(t.d1)},
              {Up(t.u1), Down(t.d0), Down(t.d1), NewUp(t.u0)});
      else  // only a downward cusp, on the right
        split(dir == kFromUp && t.u1 == from, rseg, traps_.T(t.u0).rseg,
              {Up(t.u1), NewDown(t.d1), NewDown(t.d0), NewUp(t.u0)},
              {Up(t.u0), Down(t.d0), Down(t.d1), NewUp(t.u1)});
    } else if (t.u0 > 0 || t.u1 > 0) {  // no downward cusp
      // the trapezoid spans from one side's upper end to the other side's lower end
      const bool left_to_right = EqualTo(t.hi, segment(lseg).v0) && EqualTo(t.lo, segment(rseg).v0);
      const bool right_to_left = EqualTo(t.hi, segment(rseg).v1) && EqualTo(t.lo, segment(lseg).v1);
      if (has_down) {  // only an upward cusp
        if (EqualTo(t.hi, segment(lseg).v0))
          split(!(dir == kFromDown && t.d0 == from), traps_.T(t.d1).lseg, lseg,
                {Up(t.u1), Down(t.d1), Up(t.u0), NewDown(t.d0)},
                {Down(t.d0), NewUp(t.u0), NewUp(t.u1), NewDown(t.d1)});
        else
          split(dir == kFromDown && t.d1 == from, traps_.T(t.d1).lseg, segment(rseg).next,
                {Down(t.d1), NewUp(t.u1), NewUp(t.u0), NewDown(t.d0)},
                {Up(t.u0), Down(t.d0), Up(t.u1), NewDown(t.d1)});
      } else if (left_to_right || right_to_left) {
        split(dir == kFromUp, left_to_right ? rseg : segment(rseg).next,
              left_to_right ? lseg : segment(lseg).next,
              {Up(t.u0), Up(t.u1), NewDown(t.d1), NewDown(t.d0)},
              {Down(t.d1), Down(t.d0), NewUp(t.u0), NewUp(t.u1)});
      } else {  // no split possible
        queue({Up(t.u0), Down(t.d0), Up(t.u1), Down(t.d1)}, 0);
      }
    }
    // in reverse, so that the first call is visited (with all it reaches) first
    for (auto it = calls.rbegin(); it != calls.rend(); ++it) stack.push_back(*it);
  }
}

bool SeidelMonotone::Triangulate(std::vector<std::array<int, 3>>& out) {
  for (const int first_position : mon_) {
    if (first_position <= 0 || static_cast<size_t>(first_position) >= chain_.size()) return false;
    const int vfirst = chain_[first_position].vertex;
    Point ymax = vert_[vfirst].pt, ymin = ymax;
    int posmax = first_position;
    chain_[first_position].marked = true;
    int p = chain_[first_position].next;
    int vcount = 1;
    bool processed = false;
    for (int v; (v = chain_[p].vertex) != vfirst;) {
      if (chain_[p].marked) {
        processed = true;
        break;
      }
      chain_[p].marked = true;
      if (GreaterThan(vert_[v].pt, ymax)) ymax = vert_[v].pt, posmax = p;
      if (LessThan(vert_[v].pt, ymin)) ymin = vert_[v].pt;
      p = chain_[p].next;
      ++vcount;
    }
    if (processed) continue;
    if (vcount == 3) {
      out.push_back(
          {chain_[p].vertex, chain_[chain_[p].next].vertex, chain_[chain_[p].prev].vertex});
    } else {
      const int v = chain_[chain_[posmax].next].vertex;
      if (!TriangulateSingle(posmax, EqualTo(vert_[v].pt, ymin), out)) return false;
    }
  }
  return true;
}

// The greedy corner cutting of a y-monotone polygon (O'Rourke), from its highest point; lhs when
// the left side is a single segment. Bounded by the chain's length.
bool SeidelMonotone::TriangulateSingle(int posmax, bool lhs, std::vector<std::array<int, 3>>& out) {
  std::vector<int>& rc = rc_;
  rc.clear();
  int vpos, endv;
  if (!lhs) {
    rc.push_back(chain_[posmax].vertex);
    const int tmp = chain_[posmax].next;
    rc.push_back(chain_[tmp].vertex);
    vpos = chain_[tmp].next;
    endv = chain_[chain_[posmax].prev].vertex;
    if (endv == 0) endv = n_;
  } else {
    int tmp = chain_[posmax].next;
    rc.push_back(chain_[tmp].vertex);
    tmp = chain_[tmp].next;
    rc.push_back(chain_[tmp].vertex);
    vpos = chain_[tmp].next;
    endv = chain_[posmax].vertex;
  }
  int v = chain_[vpos].vertex;
  size_t steps = 2 * chain_.size() + 8;
  while (v != endv || rc.size() > 2) {
    if (steps-- == 0) return false;
    if (rc.size() > 1 && Cross(vert_[v].pt, vert_[rc[rc.size() - 2]].pt, vert_[rc.back()].pt) > 0) {
      out.push_back({rc[rc.size() - 2], rc.back(), v});  // a convex corner: cut it off
      rc.pop_back();
    } else {
      rc.push_back(v);
      vpos = chain_[vpos].next;
      v = chain_[vpos].vertex;
    }
  }
  if (rc.size() < 2) return false;
  out.push_back({rc[rc.size() - 2], rc.back(), v});
  return true;
}

}  // namespace

namespace {
// Whether edge i (points i, i + 1) and edge j > i (points j, j + 1) cross, the closing edge
// wrapping to the first point.
bool EdgesCross(const std::vector<Point2f>& points, size_t i, size_t j) {
  auto same = [](const Point2f& a, const Point2f& b) { return a.x == b.x && a.y == b.y; };
  auto cross = [](const Point2f& u, const Point2f& v) { return u.x * v.y - u.y * v.x; };
  auto minus = [](const Point2f& u, const Point2f& v) { return Point2f{u.x - v.x, u.y - v.y}; };
  const size_t n = points.size();
  const Point2f& a = points[i];
  const Point2f& b = points[(i + 1) % n];
  const Point2f& c = points[j];
  const Point2f& d = points[(j + 1) % n];
  // edges whose boxes do not meet cannot cross
  if (std::max(a.x, b.x) < std::min(c.x, d.x) || std::max(c.x, d.x) < std::min(a.x, b.x) ||
      std::max(a.y, b.y) < std::min(c.y, d.y) || std::max(c.y, d.y) < std::min(a.y, b.y))
    return false;
  if (same(a, c) || same(a, d) || same(b, c) || same(b, d)) return false;
  const bool s1 = cross(minus(a, c), minus(c, d)) < 0;
  const bool s2 = cross(minus(b, c), minus(c, d)) < 0;
  const bool s3 = cross(minus(a, b), minus(b, c)) < 0;
  const bool s4 = cross(minus(a, b), minus(b, d)) < 0;
  return s1 != s2 && s3 != s4;
}
}  // namespace

bool OutlineCrossesItself(const std::vector<Point2f>& points) {
  const size_t n = points.size();
  if (n < 3) return false;
  // Non-finite coordinates cannot be sorted: every pair is compared.
  const bool finite = std::all_of(points.begin(), points.end(), [](const Point2f& p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
  });
  if (!finite) {
    for (size_t i = 0; i < n; ++i)
      for (size_t j = i + 1; j < n; ++j)
        if (EdgesCross(points, i, j)) return true;
    return false;
  }
  // Only edges whose x extents meet can cross: the edges sorted by their left end, each compared
  // with those that start before it ends, instead of every pair.
  // Pairs whose y extents miss each other are passed over here already, as EdgesCross would.
  struct Extent {
    float left, right, bottom, top;
    uint32_t edge;
  };
  std::vector<Extent> edges(n);
  for (size_t i = 0; i < n; ++i) {
    const Point2f& a = points[i];
    const Point2f& b = points[(i + 1) % n];
    edges[i] = {std::min(a.x, b.x), std::max(a.x, b.x), std::min(a.y, b.y), std::max(a.y, b.y),
                static_cast<uint32_t>(i)};
  }
  std::sort(edges.begin(), edges.end(),
            [](const Extent& a, const Extent& b) { return a.left < b.left; });
  for (size_t k = 0; k < n; ++k)
    for (size_t m = k + 1; m < n && edges[m].left <= edges[k].right; ++m) {
      if (edges[m].top < edges[k].bottom || edges[k].top < edges[m].bottom) continue;
      const size_t i = std::min(edges[k].edge, edges[m].edge);
      const size_t j = std::max(edges[k].edge, edges[m].edge);
      if (EdgesCross(points, i, j)) return true;
    }
  return false;
}

std::vector<OutlinePrimitive> SeidelTriangulate(std::vector<Point2f> points) {
  if (OutlineCrossesItself(points)) return {};
  std::vector<OutlinePrimitive> result(1);
  const int n = static_cast<int>(points.size());
  if (n < 3) return result;

  double area = 0;
  for (int i = 0; i < n; ++i) {
    const Point2f& a = points[static_cast<size_t>(i)];
    const Point2f& b = points[static_cast<size_t>((i + 1) % n)];
    area += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
  }
  const bool clockwise = area < 0;

  thread_local SeidelTables tables;
  std::vector<Segment>& seg = tables.segments;
  seg.assign(static_cast<size_t>(n) + 1, Segment{});
  for (int k = 0; k < n; ++k) {
    const int input = clockwise ? n - 1 - k : k;
    Segment& s = seg[static_cast<size_t>(k) + 1];
    s.v0 = {points[static_cast<size_t>(input)].x, points[static_cast<size_t>(input)].y};
    s.inputIndex = input;
    s.next = k + 2 > n ? 1 : k + 2;
    s.prev = k == 0 ? n : k;
  }
  for (int i = 1; i <= n; ++i)
    seg[static_cast<size_t>(i)].v1 = seg[static_cast<size_t>(seg[i].next)].v0;

  SeidelTrapezoids trapezoids(seg, tables);
  if (!trapezoids.Construct(n)) return result;  // unknown node: this outline gets no triangles
  SeidelMonotone monotone(seg, trapezoids, n, tables);
  std::vector<std::array<int, 3>>& triangles = tables.triangles;
  triangles.clear();
  if (!monotone.Build() || !monotone.Triangulate(triangles)) return {};

  std::vector<Point2f>& out = result[0].vertices;
  out.reserve(triangles.size() * 3);
  for (const auto& triangle : triangles)
    for (const int v : triangle)
      out.push_back(points[static_cast<size_t>(seg[static_cast<size_t>(v)].inputIndex)]);
  return result;
}
