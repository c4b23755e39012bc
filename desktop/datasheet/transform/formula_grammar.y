/* The grammar of the data transformation language. Every rule's action
   hands its right side to DevuriYaccClass::reduce with the production's
   number; the numbers name the evaluation rules in formula_evaluation.cpp.
   Levels, loosest first: ',', assignment (right to left), "||", "&&", '|',
   '&', "==" "!=", '<' '>' "<=" ">=", '+' '-', '*' '/' '%', prefix '+' '-',
   '^' (power, right to left), primary expressions. An ELSE belongs to the
   nearest IF. */
%require "3.2"
%language "c++"
%define api.namespace {zav_formula}
%define api.parser.class {FormulaParser}
%define api.value.type {int}
%define parse.error simple
%parse-param {DevuriYaccClass& P} {void* scanner}
%lex-param {void* scanner}

%code requires {
class DevuriYaccClass;
}

%code {
#include "datasheet/transform/transform_language.h"
int zavformula_lex(int* yylval, void* scanner);
#define yylex zavformula_lex
}

%token OCTALconstant INTEGERconstant HEXconstant CHARACTERoctConstant CHARACTERhexConstant
%token FLOATINGconstant0 FLOATINGconstant1 FLOATINGconstant2 POWER2 NOT IDENTIFIER
%token ABS SIN COS ASIN ACOS ATAN CEIL EXP FLOOR GRAND INT LOG LOG10 MEAN MIN MAX RAND RANK
%token SEQ SIGN SQRT SRAND SUM TAN Z ZALL CENT CENTALL IF ELSE
%token LE GE EQ NE MULTassign DIVassign MODassign PLUSassign MINUSassign LSassign RSassign
%token ANDassign ERassign ORassign ANDAND OROR CTOINT BADCHAR

%precedence LOWER_THAN_ELSE
%precedence ELSE

%start formula

%%

formula
  : statement_list                                { $$ = P.reduce(93, {$1}); }
  ;
statement_list
  : statement                                     { $$ = P.reduce(91, {$1}); }
  | statement_list statement                      { $$ = P.reduce(92, {$1, $2}); }
  ;
statement
  : expression_statement                          { $$ = P.reduce(89, {$1}); }
  | selection_statement                           { $$ = P.reduce(90, {$1}); }
  | ZALL '(' ')' ';'                              { $$ = P.reduce(87, {$1, $2, $3, $4}); }
  | CENTALL '(' ')' ';'                           { $$ = P.reduce(88, {$1, $2, $3, $4}); }
  | unary_expr '=' CTOINT '(' expr ')' ';'        { $$ = P.reduce(94, {$1, $2, $3, $4, $5, $6, $7}); }
  ;
expression_statement
  : expr ';'                                      { $$ = P.reduce(83, {$1, $2}); }
  | ';'                                           { $$ = P.reduce(84, {$1}); }
  ;
selection_statement
  : IF '(' expr ')' statement ELSE statement      { $$ = P.reduce(85, {$1, $2, $3, $4, $5, $6, $7}); }
  | IF '(' expr ')' statement %prec LOWER_THAN_ELSE
                                                  { $$ = P.reduce(86, {$1, $2, $3, $4, $5}); }
  ;
expr
  : assignment_expr                               { $$ = P.reduce(80, {$1}); }
  | expr ',' assignment_expr                      { $$ = P.reduce(81, {$1, $2, $3}); }
  ;
assignment_expr
  : conditional_expr                              { $$ = P.reduce(67, {$1}); }
  | unary_expr assignment_operator assignment_expr
                                                  { $$ = P.reduce(68, {$1, $2, $3}); }
  ;
assignment_operator
  : '='                                           { $$ = P.reduce(69, {$1}); }
  | MULTassign                                    { $$ = P.reduce(70, {$1}); }
  | DIVassign                                     { $$ = P.reduce(71, {$1}); }
  | MODassign                                     { $$ = P.reduce(72, {$1}); }
  | PLUSassign                                    { $$ = P.reduce(73, {$1}); }
  | MINUSassign                                   { $$ = P.reduce(74, {$1}); }
  | ANDassign                                     { $$ = P.reduce(77, {$1}); }
  | ERassign                                      { $$ = P.reduce(78, {$1}); }
  | ORassign                                      { $$ = P.reduce(79, {$1}); }
  ;
conditional_expr
  : logical_or_expr                               { $$ = P.reduce(66, {$1}); }
  ;
logical_or_expr
  : logical_and_expr                              { $$ = P.reduce(64, {$1}); }
  | logical_or_expr OROR logical_and_expr         { $$ = P.reduce(65, {$1, $2, $3}); }
  ;
logical_and_expr
  : inclusive_or_expr                             { $$ = P.reduce(62, {$1}); }
  | logical_and_expr ANDAND inclusive_or_expr     { $$ = P.reduce(63, {$1, $2, $3}); }
  ;
inclusive_or_expr
  : exclusive_or_expr                             { $$ = P.reduce(60, {$1}); }
  | inclusive_or_expr '|' exclusive_or_expr       { $$ = P.reduce(61, {$1, $2, $3}); }
  ;
exclusive_or_expr
  : and_expr                                      { $$ = P.reduce(58, {$1}); }
  ;
and_expr
  : equality_expr                                 { $$ = P.reduce(56, {$1}); }
  | and_expr '&' equality_expr                    { $$ = P.reduce(57, {$1, $2, $3}); }
  ;
equality_expr
  : relational_expr                               { $$ = P.reduce(53, {$1}); }
  | equality_expr EQ relational_expr              { $$ = P.reduce(54, {$1, $2, $3}); }
  | equality_expr NE relational_expr              { $$ = P.reduce(55, {$1, $2, $3}); }
  ;
relational_expr
  : shift_expr                                    { $$ = P.reduce(48, {$1}); }
  | relational_expr '<' shift_expr                { $$ = P.reduce(49, {$1, $2, $3}); }
  | relational_expr '>' shift_expr                { $$ = P.reduce(50, {$1, $2, $3}); }
  | relational_expr LE shift_expr                 { $$ = P.reduce(51, {$1, $2, $3}); }
  | relational_expr GE shift_expr                 { $$ = P.reduce(52, {$1, $2, $3}); }
  ;
shift_expr
  : additive_expr                                 { $$ = P.reduce(47, {$1}); }
  ;
additive_expr
  : multiplicative_expr                           { $$ = P.reduce(44, {$1}); }
  | additive_expr '+' multiplicative_expr         { $$ = P.reduce(45, {$1, $2, $3}); }
  | additive_expr '-' multiplicative_expr         { $$ = P.reduce(46, {$1, $2, $3}); }
  ;
multiplicative_expr
  : unary_expr                                    { $$ = P.reduce(40, {$1}); }
  | multiplicative_expr '*' unary_expr            { $$ = P.reduce(41, {$1, $2, $3}); }
  | multiplicative_expr '/' unary_expr            { $$ = P.reduce(42, {$1, $2, $3}); }
  | multiplicative_expr '%' unary_expr            { $$ = P.reduce(43, {$1, $2, $3}); }
  ;
unary_expr
  : power_expr                                    { $$ = P.reduce(38, {$1}); }
  | unary_operator unary_expr                     { $$ = P.reduce(39, {$1, $2}); }
  ;
unary_operator
  : '+'                                           { $$ = P.reduce(35, {$1}); }
  | '-'                                           { $$ = P.reduce(36, {$1}); }
  ;
power_expr
  : postfix_expr                                  { $$ = $1; }
  | postfix_expr '^' unary_expr                   { $$ = P.reduce(59, {$1, $2, $3}); }
  ;
postfix_expr
  : primary_expr                                  { $$ = P.reduce(37, {$1}); }
  ;
primary_expr
  : IDENTIFIER                                    { $$ = P.reduce(7, {$1}); }
  | constant                                      { $$ = P.reduce(8, {$1}); }
  | '(' expr ')'                                  { $$ = P.reduce(9, {$1, $2, $3}); }
  | ABS '(' expr ')'                              { $$ = P.reduce(10, {$1, $2, $3, $4}); }
  | ACOS '(' expr ')'                             { $$ = P.reduce(11, {$1, $2, $3, $4}); }
  | ASIN '(' expr ')'                             { $$ = P.reduce(12, {$1, $2, $3, $4}); }
  | ATAN '(' expr ')'                             { $$ = P.reduce(13, {$1, $2, $3, $4}); }
  | CEIL '(' expr ')'                             { $$ = P.reduce(14, {$1, $2, $3, $4}); }
  | COS '(' expr ')'                              { $$ = P.reduce(15, {$1, $2, $3, $4}); }
  | EXP '(' expr ')'                              { $$ = P.reduce(16, {$1, $2, $3, $4}); }
  | FLOOR '(' expr ')'                            { $$ = P.reduce(17, {$1, $2, $3, $4}); }
  | INT '(' expr ')'                              { $$ = P.reduce(18, {$1, $2, $3, $4}); }
  | LOG '(' expr ')'                              { $$ = P.reduce(19, {$1, $2, $3, $4}); }
  | LOG10 '(' expr ')'                            { $$ = P.reduce(20, {$1, $2, $3, $4}); }
  | MEAN '(' expr ')'                             { $$ = P.reduce(21, {$1, $2, $3, $4}); }
  | MIN '(' expr ')'                              { $$ = P.reduce(22, {$1, $2, $3, $4}); }
  | MAX '(' expr ')'                              { $$ = P.reduce(23, {$1, $2, $3, $4}); }
  | RAND '(' ')'                                  { $$ = P.reduce(24, {$1, $2, $3}); }
  | RANK '(' expr ')'                             { $$ = P.reduce(25, {$1, $2, $3, $4}); }
  | SEQ '(' ')'                                   { $$ = P.reduce(26, {$1, $2, $3}); }
  | SIN '(' expr ')'                              { $$ = P.reduce(27, {$1, $2, $3, $4}); }
  | SIGN '(' expr ')'                             { $$ = P.reduce(28, {$1, $2, $3, $4}); }
  | SQRT '(' expr ')'                             { $$ = P.reduce(29, {$1, $2, $3, $4}); }
  | SRAND '(' expr ')'                            { $$ = P.reduce(30, {$1, $2, $3, $4}); }
  | SUM '(' expr ')'                              { $$ = P.reduce(31, {$1, $2, $3, $4}); }
  | TAN '(' expr ')'                              { $$ = P.reduce(32, {$1, $2, $3, $4}); }
  | Z '(' expr ')'                                { $$ = P.reduce(33, {$1, $2, $3, $4}); }
  | CENT '(' expr ')'                             { $$ = P.reduce(34, {$1, $2, $3, $4}); }
  ;
constant
  : OCTALconstant                                 { $$ = P.reduce(1, {$1}); }
  | INTEGERconstant                               { $$ = P.reduce(2, {$1}); }
  | HEXconstant                                   { $$ = P.reduce(3, {$1}); }
  | FLOATINGconstant0                             { $$ = P.reduce(4, {$1}); }
  | FLOATINGconstant1                             { $$ = P.reduce(5, {$1}); }
  | FLOATINGconstant2                             { $$ = P.reduce(6, {$1}); }
  ;

%%

void zav_formula::FormulaParser::error(const std::string&) { P.syntax_error(-1); }
