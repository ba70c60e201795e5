/* Grammar of one value text of a fuzzy variable: evaluative expressions with
   hedges and signs, "and"/"or" with parentheses, fuzzy numbers, user terms,
   the special values and plain numbers. The lexer is CFEParser::NextToken. */

%require "3.8"
%define api.pure full
%define api.prefix {fe_}
%define api.token.prefix {TOK_}
%define parse.error simple
/* A state whose only action is one reduction reduces without reading the
   next token; a hedge followed by anything but "me"/"ze" is reduced as the
   hedge of a small or big before the error is found. Both the last item and
   the error position depend on that, so no lookahead correction here. */
%define lr.default-reduction most
%define parse.lac none

%parse-param {CFEParser& parser}
%lex-param {CFEParser& parser}

%code requires {
#include "fuzzy/fe_parser.h"
}

%code {
#include "fuzzy/ling_expr.h"

#include <cstring>

#define YYINITDEPTH CFEParser::kInitialStackDepth
#define YYMAXDEPTH CFEParser::kMaxStackDepth

int fe_lex(FE_STYPE* value, CFEParser& parser);
void fe_error(CFEParser& parser, const char* message);

// The lexer's codes and the tables' codes are one numbering.
constexpr bool SameCode(int tableCode, int lexerCode)
{
    return tableCode == lexerCode;
}
static_assert(SameCode(TOK_OR, CFEParser::OR) && SameCode(TOK_AND, CFEParser::AND));
static_assert(SameCode(TOK_NUMBER, CFEParser::NUMBER) && SameCode(TOK_ZERO, CFEParser::ZERO));
static_assert(SameCode(TOK_ABOUT, CFEParser::ABOUT) && SameCode(TOK_USERTERM, CFEParser::USERTERM));
}

%union {
    double number;
    int code;
    ELingExpr* node;
}

%token OR 258 AND 259
%token <number> NUMBER 260
%token <code> ML 261 RO 262 QR 263 VR 264 EX 265 SI 266 VE 267 RA 268 ABOUT 269 NOT 270
%token <code> SM 271 BI 272 ME 273 USERTERM 274
%token UNDEF 275 IGNOR 276 ZERO 277

%left OR
%left AND

%nterm <node> valueText lingValue lingBody special expr term zeroTerm hedgedAtom
%nterm <node> fuzzyNumber namedTerm singleton
%nterm <code> signPrefix smallOrBig mediumWord atomHedge zeroHedge anyHedge mediumHedge
%nterm <code> zeroHedgeWord narrowing intensifying

%%

input
    : valueText { parser.result = $1; }
    ;

valueText
    : lingValue
    | singleton
    ;

lingValue
    : lingBody {
          if (parser.ownerSettings != nullptr && parser.termSettings == nullptr) {
              parser.OnError("Linguistic expression is allowed only in linguistic variable.");
              YYABORT;
          }
          $$ = $1;
      }
    ;

lingBody
    : special
    | expr
    ;

special
    : UNDEF { $$ = parser.nodes.Append(new EUndefExpr()); }
    | IGNOR { $$ = parser.nodes.Append(new EIgnorExpr()); }
    ;

expr
    : term
    | expr OR expr {
          parser.nodes.Remove($1);
          parser.nodes.Remove($3);
          $$ = parser.nodes.Append(new EBinaryExpr($1, 1, $3));
      }
    | expr AND expr {
          parser.nodes.Remove($1);
          parser.nodes.Remove($3);
          $$ = parser.nodes.Append(new EBinaryExpr($1, 0, $3));
      }
    | '(' expr ')' {
          $$ = $2;
          $$->parenthesized = true;
      }
    ;

term
    : hedgedAtom
    | signPrefix hedgedAtom {
          static_cast<EFuzzyTerm*>($2)->sign = static_cast<std::int8_t>($1);
          $$ = $2;
      }
    | fuzzyNumber
    | namedTerm
    | zeroTerm
    | signPrefix zeroTerm {
          static_cast<EZeroTerm*>($2)->sign = static_cast<std::int8_t>($1);
          $$ = $2;
      }
    ;

zeroTerm
    : zeroHedge ZERO { $$ = parser.nodes.Append(new EZeroTerm($1)); }
    ;

signPrefix
    : '+' { $$ = 1; }
    | '-' {
          $$ = -1;
          if (parser.termSettings != nullptr && !parser.SignAllowed()) {
              parser.OnError("Not allowed sign");
              parser.status = 2;
              YYABORT;
          }
      }
    ;

hedgedAtom
    : atomHedge smallOrBig {
          $$ = parser.nodes.Append(new EFuzzyTerm(parser.termSettings, $1, $2));
      }
    | mediumHedge mediumWord {
          $$ = parser.nodes.Append(new EFuzzyTerm(parser.termSettings, $1, $2));
      }
    ;

fuzzyNumber
    : ABOUT NUMBER {
          $$ = parser.nodes.Append(new EFuzzyNumber(parser.termSettings, 10, $2));
      }
    ;

smallOrBig
    : SM { $$ = $1; parser.lastItem = 1; }
    | BI { $$ = $1; parser.lastItem = 1; }
    ;

mediumWord
    : ME { $$ = $1; parser.lastItem = 1; }
    ;

namedTerm
    : USERTERM {
          $$ = parser.nodes.Append(new EUserTerm(parser.termSettings, $1));
          parser.lastItem = 2;
      }
    ;

atomHedge
    : %empty { $$ = -1; }
    | anyHedge { $$ = $1; parser.lastItem = 0; parser.lastHedge = $1; }
    ;

zeroHedge
    : %empty { $$ = -1; }
    | zeroHedgeWord { $$ = $1; parser.lastItem = 0; parser.lastHedge = $1; }
    ;

anyHedge
    : narrowing
    | intensifying
    | RA
    | NOT
    ;

mediumHedge
    : %empty { $$ = -1; }
    | narrowing
    | NOT
    ;

zeroHedgeWord
    : NOT
    | RO
    ;

narrowing
    : ML
    | RO
    | QR
    | VR
    ;

intensifying
    : EX
    | SI
    | VE
    ;

singleton
    : NUMBER {
          if (parser.termSettings != nullptr) {
              parser.OnError("Singleton is allowed only in singleton variable.");
              YYABORT;
          }
          $$ = parser.nodes.Append(new ESingletonExpr($1));
      }
    ;

%%

int fe_lex(FE_STYPE* value, CFEParser& parser)
{
    const int token = parser.NextToken();
    if (token == TOK_NUMBER)
        value->number = parser.tokenValue.number;
    else if (token >= TOK_OR)
        value->code = parser.tokenValue.index;
    else
        value->code = 0; // end of text or a plain character: no value
    return token;
}

// The automaton reports "syntax error" and, when its stacks would pass their
// limit, "memory exhausted"; the reader's own texts stand for them.
void fe_error(CFEParser& parser, const char* message)
{
    if (std::strcmp(message, "memory exhausted") == 0)
        parser.OnError("parser stack overflow");
    else
        parser.OnError("parse error");
}

int CFEParser_RunGrammar(CFEParser& parser)
{
    return fe_parse(parser);
}
