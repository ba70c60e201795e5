!COMMENT!
Ahoj
!END_COMMENT!

TypeOfDescription=linguistic
InfMethod=Logical_Deduction
DefuzzMethod=SimpDefuzzLingExpression
UseFuzzyFilter=false

NumberOfAntecedentVariables=1
NumberOfSuccedentVariables=1
NumberOfRules=6

AntVariable1
 name=a
 settings=linguistic
 context=<-10,10>
 discretization=301
 lingparams=0.05 0.304 0.4 0.94
End_AntVariable1

SucVariable1
 name=b
 settings=linguistic
 context=<0,100>
 discretization=301
 lingparams=0.05 0.304 0.4 0.94
End_SucVariable1

RULES
 "-ex bi" | "ex bi"
 "ex bi" | "ex bi"
 "-ex bi" | "ex bi"
 "ze" | "ex sm"
 "-ex sm" | "ex sm"
 "-ex bi" | "ex sm"
END_RULES
