/*
 * Creates, clones and frees the nodes of a formula tree. Flags decide ownership: NODE_TEXT means
 * the node owns its string, and a NODE_OWNS bit counts only together with the matching operator.
 * Deleting a node leaves its children alone, so whole trees go through FreeTree. A clone gets its
 * own strings but borrows the objects, so the tree that owns those objects must outlive it.
 */
#include "formula/ExpNode.h"

#include "formula/QvDataSource.h"
#include "formula/Values.h"

FormulaRef::~FormulaRef() {
  delete value;
  delete args;
}

DataSourceHolder::~DataSourceHolder() { delete source; }

ExpNode::~ExpNode() {
  if (flags & NODE_TEXT) {
    delete payload.text;
    payload.text = nullptr;
  }
  // The operator picks the type for the cast from void*, so op must not change while an ownership
  // bit is set.
  if ((flags & NODE_OWNS_CALL) && op == OP_CALL) delete static_cast<FunctionCallRecord*>(object);
  if ((flags & NODE_OWNS_REF) && op == OP_FORMULA_REF) delete static_cast<FormulaRef*>(object);
  if ((flags & NODE_OWNS_SOURCE) && op == OP_OTHER_SOURCE) delete static_cast<DataSourceHolder*>(object);
  object = nullptr;
}

void ExpNode::SetText(LPCSTR text) {
  if (flags & NODE_TEXT) delete payload.text;
  payload.text = new CString(text ? text : "");
  flags |= NODE_TEXT;
}

ExpNode* NewNode(BYTE op, ExpNode* left, ExpNode* right) {
  auto* node = new ExpNode;
  node->op = op;
  node->left = left;
  node->right = right;
  UpdateDepth(node);
  return node;
}

void UpdateDepth(ExpNode* node) {
  // A missing child counts as 0: a leaf gets 1, and children of depth 3 and 5 give 6. The
  // children's depths must be up to date first.
  const int left = node->left ? node->left->depth : 0, right = node->right ? node->right->depth : 0;
  node->depth = 1 + (left > right ? left : right);
}

ExpNode* NewConstNode(double value) {
  ExpNode* node = NewNode(OP_CONST);
  node->payload.number = value;
  return node;
}

ExpNode* NewTextNode(BYTE op, LPCSTR text, BYTE extraFlags) {
  ExpNode* node = NewNode(op);
  node->SetText(text);
  node->flags |= extraFlags;
  return node;
}

void FreeTree(ExpNode* node) {
  // Long statement chains lean left; walk that spine without recursion.
  while (node) {
    FreeTree(node->right);
    ExpNode* left = node->left;
    delete node;
    node = left;
  }
}

// The target must be a fresh node: a text it already held would not be freed here.
void CopyNodePayload(ExpNode* to, const ExpNode* from) {
  to->op = from->op;
  to->flags = from->flags & ~(NODE_OWNS_CALL | NODE_OWNS_REF | NODE_OWNS_SOURCE);
  if (from->flags & NODE_TEXT)
    to->payload.text = new CString(from->payload.text ? *from->payload.text : CString());
  else if (from->op == OP_CONST)
    to->payload.number = from->payload.number;
  to->object = from->object;
  to->position = from->position;
}

ExpNode* CloneTree(const ExpNode* node) {
  if (node == nullptr) return nullptr;
  auto* copy = new ExpNode;
  CopyNodePayload(copy, node);
  copy->left = CloneTree(node->left);
  copy->right = CloneTree(node->right);
  // The children were set directly, without UpdateDepth; the copy has the same shape, so the depth
  // carries over.
  copy->depth = node->depth;
  return copy;
}

bool TreeHasOperator(const ExpNode* node, const BYTE* set, int setLength) {
  if (node == nullptr) return false;
  for (int i = 0; i < setLength; ++i)
    if (set[i] == node->op) return true;
  return TreeHasOperator(node->left, set, setLength) || TreeHasOperator(node->right, set, setLength);
}
