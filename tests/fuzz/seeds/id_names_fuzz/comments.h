/* head */ typedef enum { A/*x*/,B//y
,C } ;