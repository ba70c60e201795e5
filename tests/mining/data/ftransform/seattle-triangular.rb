!COMMENT!
method: fuzzy numbers, partition: triangular, r=0.0100, gamma=0.2000
!END_COMMENT!

TypeOfDescription=linguistic
InfMethod=Fuzzy_Approximation-functional
DefuzzMethod=SimpleCenterOfGravity
UseFuzzyFilter=false

NumberOfAntecedentVariables=3
NumberOfSuccedentVariables=1
NumberOfRules=45

AntVariable1
 name=temp_max
 settings=linguistic
 context=<-35.6,35.6>
 discretization=301
 lingparams=0.05 0.304 0.4 0.94
 UserTerm
  name=approx_7.700
  type=triang
  parameters= -1.6 7.7 17
 End_UserTerm
 UserTerm
  name=approx_17.000
  type=triang
  parameters= 7.7 17 26.3
 End_UserTerm
 UserTerm
  name=approx_26.300
  type=triang
  parameters= 17 26.3 35.6
 End_UserTerm
 UserTerm
  name=approx_35.600
  type=triang
  parameters= 26.3 35.6 35.6
 End_UserTerm
 UserTerm
  name=approx_-1.600
  type=triang
  parameters= -1.6 -1.6 7.7
 End_UserTerm
End_AntVariable1

AntVariable2
 name=temp_min
 settings=linguistic
 context=<-18.3,18.3>
 discretization=301
 lingparams=0.05 0.304 0.4 0.94
 UserTerm
  name=approx_-7.100
  type=triang
  parameters= -7.1 -7.1 1.36667
 End_UserTerm
 UserTerm
  name=approx_1.367
  type=triang
  parameters= -7.1 1.36667 9.83333
 End_UserTerm
 UserTerm
  name=approx_9.833
  type=triang
  parameters= 1.36667 9.83333 18.3
 End_UserTerm
 UserTerm
  name=approx_18.300
  type=triang
  parameters= 9.83333 18.3 18.3
 End_UserTerm
End_AntVariable2

AntVariable3
 name=wind
 settings=linguistic
 context=<0.4,9.5>
 discretization=301
 lingparams=0.05 0.304 0.4 0.94
 UserTerm
  name=approx_0.400
  type=triang
  parameters= 0.4 0.4 2.675
 End_UserTerm
 UserTerm
  name=approx_2.675
  type=triang
  parameters= 0.4 2.675 4.95
 End_UserTerm
 UserTerm
  name=approx_4.950
  type=triang
  parameters= 2.675 4.95 7.225
 End_UserTerm
 UserTerm
  name=approx_7.225
  type=triang
  parameters= 4.95 7.225 9.5
 End_UserTerm
 UserTerm
  name=approx_9.500
  type=triang
  parameters= 7.225 9.5 9.5
 End_UserTerm
End_AntVariable3

SucVariable1
 name=precipitation
 settings=linguistic
 context=<0,55.9>
 discretization=301
 lingparams=0.05 0.304 0.4 0.94
End_SucVariable1

RULES
 "approx_7.700" "approx_-7.100" "approx_0.400" | "ex sm"
 "approx_17.000" "approx_-7.100" "approx_0.400" | "ex sm"
 "approx_7.700" "approx_1.367" "approx_0.400" | "ex sm"
 "approx_17.000" "approx_1.367" "approx_0.400" | "ex sm"
 "approx_26.300" "approx_1.367" "approx_0.400" | "ex sm"
 "approx_17.000" "approx_9.833" "approx_0.400" | "ex sm"
 "approx_26.300" "approx_9.833" "approx_0.400" | "ex sm"
 "approx_35.600" "approx_9.833" "approx_0.400" | "ex sm"
 "approx_7.700" "approx_18.300" "approx_0.400" | "sm"
 "approx_26.300" "approx_18.300" "approx_0.400" | "ex sm"
 "approx_35.600" "approx_18.300" "approx_0.400" | "ex sm"
 "approx_-1.600" "approx_-7.100" "approx_2.675" | "ex sm"
 "approx_7.700" "approx_-7.100" "approx_2.675" | "ex sm"
 "approx_17.000" "approx_-7.100" "approx_2.675" | "ex sm"
 "approx_-1.600" "approx_1.367" "approx_2.675" | "si sm"
 "approx_17.000" "approx_1.367" "approx_2.675" | "si sm"
 "approx_26.300" "approx_1.367" "approx_2.675" | "ex sm"
 "approx_-1.600" "approx_9.833" "approx_2.675" | "ve sm"
 "approx_7.700" "approx_9.833" "approx_2.675" | "sm"
 "approx_26.300" "approx_9.833" "approx_2.675" | "ex sm"
 "approx_35.600" "approx_9.833" "approx_2.675" | "ex sm"
 "approx_7.700" "approx_18.300" "approx_2.675" | "ra sm"
 "approx_35.600" "approx_18.300" "approx_2.675" | "ex sm"
 "approx_7.700" "approx_-7.100" "approx_4.950" | "si sm"
 "approx_17.000" "approx_-7.100" "approx_4.950" | "ex sm"
 "approx_26.300" "approx_1.367" "approx_4.950" | "ex sm"
 "approx_-1.600" "approx_9.833" "approx_4.950" | "ra sm"
 "approx_7.700" "approx_9.833" "approx_4.950" | "ra sm"
 "approx_17.000" "approx_9.833" "approx_4.950" | "sm"
 "approx_26.300" "approx_9.833" "approx_4.950" | "ex sm"
 "approx_35.600" "approx_9.833" "approx_4.950" | "ex sm"
 "approx_7.700" "approx_18.300" "approx_4.950" | "sm"
 "approx_17.000" "approx_18.300" "approx_4.950" | "sm"
 "approx_26.300" "approx_18.300" "approx_4.950" | "ex sm"
 "approx_35.600" "approx_18.300" "approx_4.950" | "ex sm"
 "approx_-1.600" "approx_-7.100" "approx_7.225" | "ex sm"
 "approx_7.700" "approx_-7.100" "approx_7.225" | "si sm"
 "approx_-1.600" "approx_1.367" "approx_7.225" | "ve sm"
 "approx_17.000" "approx_9.833" "approx_7.225" | "ml sm"
 "approx_26.300" "approx_9.833" "approx_7.225" | "si sm"
 "approx_7.700" "approx_18.300" "approx_7.225" | "ro sm"
 "approx_17.000" "approx_18.300" "approx_7.225" | "ro sm"
 "approx_7.700" "approx_1.367" "approx_9.500" | "sm"
 "approx_17.000" "approx_1.367" "approx_9.500" | "ro sm"
 "approx_17.000" "approx_9.833" "approx_9.500" | "ro sm"
END_RULES
