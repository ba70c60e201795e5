!COMMENT!
method: linguistic, quantifier: implicational, r=0.2000, gamma=0.8000, maximum condition length: 2
DataFile: @DIR@/films.dat
Varfile: @DIR@/films.var
!END_COMMENT!

TypeOfDescription=linguistic
InfMethod=Logical_Deduction
DefuzzMethod=SimpDefuzzLingExpression
UseFuzzyFilter=false

NumberOfAntecedentVariables=4
NumberOfSuccedentVariables=1
NumberOfRules=4

AntVariable1
 name=budget
 settings=linguistic
 context=<0,100>
 discretization=301
 lingparams=0.05 0.304 0.4 0.94
End_AntVariable1

AntVariable2
 name=runtime
 settings=linguistic
 context=<0,100>
 discretization=301
 lingparams=0.05 0.304 0.4 0.94
End_AntVariable2

AntVariable3
 name=votes
 settings=linguistic
 context=<0,100>
 discretization=301
 lingparams=0.05 0.304 0.4 0.94
End_AntVariable3

AntVariable4
 name=critics
 settings=linguistic
 context=<0,100>
 discretization=301
 lingparams=0.05 0.304 0.4 0.94
End_AntVariable4

SucVariable1
 name=rating
 settings=linguistic
 context=<0,100>
 discretization=301
 lingparams=0.05 0.304 0.4 0.94
End_SucVariable1

RULES
 "ignor" "ignor" "sm" "sm" | "sm"
 "ignor" "ignor" "sm" "bi" | "me"
 "ignor" "ignor" "bi" "sm" | "me"
 "ignor" "ignor" "bi" "bi" | "bi"
END_RULES
