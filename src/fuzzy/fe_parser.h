#pragma once

#include "fuzzy/base_parser.h"

#include <cstdint>

class CSettings;
class ELingExpr;

template <class T> struct Node {
    T* expr;
    Node* next;
};

// Singly linked list of borrowed pointers; it owns its nodes only.
template <class T> class List {
public:
    List() = default;
    List(const List&) = delete;
    List& operator=(const List&) = delete;
    ~List() { Clear(); }

    T* Append(T* e)
    {
        auto* node = new Node<T>{e, nullptr};
        if (tail)
            tail->next = node;
        else
            head = node;
        tail = node;
        ++count;
        return e;
    }

    // Drops every node whose element is e, keeping the order of the others.
    void Remove(const T* e)
    {
        Node<T>** link = &head;
        tail = nullptr;
        while (*link) {
            Node<T>* node = *link;
            if (node->expr->IsSame(e)) {
                *link = node->next;
                delete node;
                --count;
            } else {
                tail = node;
                link = &node->next;
            }
        }
    }

    void Clear()
    {
        while (head) {
            Node<T>* next = head->next;
            delete head;
            head = next;
        }
        tail = nullptr;
        count = 0;
    }

    // Destroys every listed element, then forgets them.
    void DeleteAll()
    {
        for (Node<T>* node = head; node; node = node->next)
            delete node->expr;
        Clear();
    }

    std::int32_t count = 0;
    Node<T>* head = nullptr;
    Node<T>* tail = nullptr;
};

// Reader of one value text of a variable into an expression tree: a hand
// written lexer feeding LALR(1) tables generated from expression_grammar.y.
class CFEParser : public BaseParser {
public:
    // Token codes of the lexer; any other character stands for itself.
    enum Token : int {
        END = 0,
        OR = 258,
        AND = 259,
        NUMBER = 260,
        ML = 261,
        RO = 262,
        QR = 263,
        VR = 264,
        EX = 265,
        SI = 266,
        VE = 267,
        RA = 268,
        ABOUT = 269,
        NOT = 270,
        SM = 271,
        BI = 272,
        ME = 273,
        USERTERM = 274,
        UNDEF = 275,
        IGNOR = 276,
        ZERO = 277,
    };

    // The stacks start with this many entries and double up to the limit.
    static constexpr int kInitialStackDepth = 200;
    static constexpr int kMaxStackDepth = 10000;

    explicit CFEParser(CSettings* owner = nullptr);
    CFEParser(const CFEParser&) = delete;
    CFEParser& operator=(const CFEParser&) = delete;
    ~CFEParser() override;

    void Init(const char* text) override;
    // Reports a failed parse: destroys every partial tree, status 0, the
    // error at the start of the last token.
    virtual void OnError(const char* message);
    virtual int NextToken();

    // Root of the tree (owned by the caller), or null after a failure.
    ELingExpr* Parse(const char* text);

    // True when the settings whose terms apply allow a leading "-".
    bool SignAllowed() const;

    union {
        double number;
        std::int32_t index;
    } tokenValue{0.0};
    ELingExpr* result = nullptr;
    List<ELingExpr> nodes;
    CSettings* termSettings = nullptr;
    CSettings* ownerSettings = nullptr;
    std::uint8_t lastItem = 255; // 255 nothing, 0 hedge, 1 atomic term, 2 user term
    std::int32_t lastHedge = -1;
};
